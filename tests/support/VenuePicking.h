#pragma once

#include <QString>

class ModalAnswerer;
class QWidget;

// Queues an answer for the program's venue picker: selects the venue row whose text is
// venueText ("Name (userId)") and presses OK.
void answerVenuePicker(ModalAnswerer &answerer, const QString &venueText);

// Selects the row whose text is rowText in a venue list widget as a click does; false when the
// row is not there.
bool selectVenueInList(QWidget *venueList, const QString &rowText);
