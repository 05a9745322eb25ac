#pragma once

#include <QString>

class ModalAnswerer;

// Queues an answer for the program's login dialog: fills in the user name and password and
// accepts. Any other box that comes first is closed, so the test's own checks tell.
void answerLogin(ModalAnswerer &answerer, const QString &user, const QString &password);
