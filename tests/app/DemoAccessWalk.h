#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class ModalAnswerer;
class QAbstractButton;
class OpenedUrlRecorder;
class QAbstractItemView;
class QMenu;
class QWidget;

// Walks a window of the demo as a user who looks at everything it offers: every list, picker,
// field and label it shows is read, each check box and option is tried, each row of another
// kind of each list is asked for its menu and each entry of that menu chosen, the first rows of
// each kind are chosen in turn and the buttons that a row's choice offers pressed with it, and
// each button pressed (every window that opens is walked in turn, below it, and left again by
// its Cancel or Close as a user leaves it; a question is answered no, a file to save is named in
// a folder of the walk's own, a choice of the program's own asking is left). Each text read, each report opened and each file saved is searched for
// the marks of what the user may not see. Its reach comes from the program: the windows, lists,
// menus and buttons are those the program shows.
class DemoAccessWalk
{
public:
    // An act the walk did (a button pressed, a menu entry chosen), where, and when, on the
    // steady clock (nanoseconds), so that what reached the stand-ins and the databases is told
    // by the act that made it. A leaving act ends its window as a user leaves it (its Cancel or
    // Close): the walk does it last, and it may change nothing.
    struct Act
    {
        QString name;
        QString where;
        qint64 from = 0;
        qint64 to = 0;
        bool leaving = false;
        // The endings (below) that a leaving act's button is, by its text or its name.
        QStringList endings;
    };

    DemoAccessWalk(const QStringList &marks, OpenedUrlRecorder *opened);
    ~DemoAccessWalk();
    DemoAccessWalk(const DemoAccessWalk &) = delete;
    DemoAccessWalk &operator=(const DemoAccessWalk &) = delete;

    // Walks window, already open (a command's window, the main window's panel), and answers
    // every window that opens meanwhile; from the window's own answer (a modal dialog's), or
    // for a window that is not modal.
    void walkOpen(QWidget *window);
    // Answers (walks) every window that opens until the walk is destroyed: a command that
    // opens windows of its own asking is pressed after this.
    void answerWindows();
    // Reads what window shows and notes its lists, without acting in it.
    void look(QWidget *window);
    // A look of the caller's own at each window that opens first (a command's), before the walk
    // acts in it: the caller's steps to its data, and its check of what it shows.
    void setFirstLook(std::function<void(QWidget *)> look) { m_firstLook = std::move(look); }
    // Windows that open first are accepted as offered once walked, not closed: they are steps
    // of a command (a day chosen) on the way to what it makes (a report).
    void setAcceptFirstWindows(bool accept) { m_acceptFirstWindows = accept; }
    // Searches the reports opened and the files saved since the last search.
    void searchReports();

    // What the user was shown that bears a mark, where, and other faults of the walk.
    QStringList problems() const { return m_problems; }
    // Each window walked, as "Class: title" below the windows it was opened from.
    QStringList windowsWalked() const { return m_walked; }
    // The list and picker widgets found, "Class>objectName", with the data items they held
    // at most.
    QMap<QString, int> listsFound() const { return m_lists; }
    // The acts done, in the order they began.
    QList<Act> acts() const { return m_acts; }
    // The endings (below) of the buttons found in the windows walked.
    QSet<QString> endingsSeen() const { return m_endingsSeen; }

    // The text or object name of a button that ends its window, and what it does there.
    struct Ending
    {
        const char *act;
        bool leaves; // leaves the window without a change (else it stores or accepts what it shows)
    };
    static const QList<Ending> &endings();

private:
    void answer(QWidget *window);
    void walkWindow(QWidget *window);
    void walkWidgets(QWidget *window);
    void walkMenusOf(QAbstractItemView *view, QWidget *window, QSet<QWidget *> *done);
    // The buttons of window that act (not its endings, options or tabs) and a user can press now.
    QList<QAbstractButton *> actsOffered(QWidget *window) const;
    // Notes the endings among the buttons of window.
    void noteEndings(QWidget *window);
    // Ends window by the button a user leaves it with, where it has one; true when it is gone.
    bool leave(QWidget *window);
    // Lists the entries of a menu, "i/j/..." paths of those a user may choose, and searches
    // their texts.
    QStringList menuEntries(QMenu *menu, const QString &prefix);
    void press(QAbstractButton *button, bool leaving = false);
    void search(const QStringList &texts, const QString &where);
    void noteLists(QWidget *window);
    QString here() const;

    QStringList m_marks;
    OpenedUrlRecorder *m_opened;
    std::unique_ptr<ModalAnswerer> m_answerer;
    QTemporaryDir m_saved;
    QStringList m_path;
    QStringList m_problems;
    QMap<QString, int> m_shownAt;
    QStringList m_walked;
    QMap<QString, int> m_lists;
    // What a menu that opens now is for: its entries read (empty), or the entry to choose.
    std::function<void(QMenu *)> m_menuPlan;
    QSet<QString> m_filesSearched;
    std::function<void(QWidget *)> m_firstLook;
    bool m_acceptFirstWindows = false;
    int m_urlsSearched = 0;
    QList<Act> m_acts;
    QSet<QString> m_endingsSeen;
};
