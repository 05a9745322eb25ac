#pragma once

#include <QMessageBox>

namespace Kalvex {

// The program's message box: its text is a summary, and long material (lists of failures, SQL
// statements, URLs, replies) stands in its details, so that the box, its details shown, fits
// the screen it opens on. Addresses, requests, statements and places in the program that a
// summary names move into the details before it is shown (see MessageMaterial). Where a text
// given as a summary would still make the box taller or wider than that screen, its last lines
// move into the details, whole and in order, until it fits. Its text is plain text unless a
// caller asks for markup.
class FittedMessageBox : public QMessageBox
{
    Q_OBJECT
public:
    FittedMessageBox(Icon icon, const QString &title, const QString &summary,
                     const QString &details = QString(), StandardButtons buttons = Ok,
                     QWidget *parent = nullptr);

    // Shows a box and returns the button pressed (Cancel when it was closed another way), as
    // QMessageBox's functions of the same names do.
    static StandardButton showBox(QWidget *parent, Icon icon, const QString &title,
                                  const QString &summary, const QString &details = QString(),
                                  StandardButtons buttons = Ok,
                                  StandardButton defaultButton = NoButton,
                                  Qt::TextFormat format = Qt::PlainText);
    static StandardButton information(QWidget *parent, const QString &title,
                                      const QString &summary, StandardButtons buttons = Ok,
                                      StandardButton defaultButton = NoButton);
    static StandardButton warning(QWidget *parent, const QString &title, const QString &summary,
                                  StandardButtons buttons = Ok,
                                  StandardButton defaultButton = NoButton);
    static StandardButton critical(QWidget *parent, const QString &title, const QString &summary,
                                   StandardButtons buttons = Ok,
                                   StandardButton defaultButton = NoButton);
    static StandardButton question(QWidget *parent, const QString &title, const QString &summary,
                                   StandardButtons buttons = StandardButtons(Yes | No),
                                   StandardButton defaultButton = NoButton);

    // The space a box keeps free on its screen for the window frame that the window manager
    // adds, and for its details when they are shown.
    static constexpr int FrameAllowance = 64;
    static constexpr int DetailsAllowance = 150;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void moveMaterialToDetails();
    bool fits() const;
    bool moveOverflowToDetails();
    void centreOnParentOrScreen();

    // The one line of text that was cut to fit, whole; empty while none was.
    QString m_cutLine;
    bool m_materialMoved = false;
};

} // namespace Kalvex
