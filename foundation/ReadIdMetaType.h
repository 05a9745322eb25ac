#pragma once

namespace Kalvex {

// Makes the name "Kalvex::ReadId" known to Qt's meta types. The signals that carry a read id,
// and the slots that receive one, name its type so (the id-width rule keeps sight of the id
// through them), and moc records the name as written: without it, what finds their arguments
// by name (QSignalSpy, QMetaObject::invokeMethod, a connection made by text) could neither match
// nor copy the id. Called by the constructors of the classes whose signals carry one; only the
// first call registers.
void registerReadIdMetaType();

} // namespace Kalvex
