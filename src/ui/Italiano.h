#pragma once
// The program speaks Italian: its own texts are written so, and the standard dialogs and menus it
// borrows from Qt (print, page set-up, file, colour, the edit boxes' context menu) take Qt's own
// Italian translations; dates and numbers shown through the locale are written the Italian way.

class QCoreApplication;

namespace ui {

// Installs Qt's Italian translations into app and makes Italian (Italy) the default locale. False
// when the translations could not be found (the borrowed dialogs then stay in English).
bool InstallaItaliano(QCoreApplication &app);

} // namespace ui
