#pragma once

#include <QString>

class ModalAnswerer;

// Queues an answer for the program's venue picker: selects the venue row whose text is
// venueText ("Name (userId)") and presses OK.
void answerVenuePicker(ModalAnswerer &answerer, const QString &venueText);
