#pragma once
// The stored form of a menu shortcut (ShortCut.ini) and the Qt key combinations it stands for.
//
// A code is a 16-bit number: the low byte is the key's Windows virtual-key code ("A" 65, "0" 48,
// F1 112, ...), the bit 8192 is Shift, 16384 Ctrl, 32768 Alt; 0 is no shortcut (Ctrl+N = 16462).
// The numbers are kept so that files written on any desktop read the same everywhere. Punctuation
// keys follow the US layout, where the virtual-key codes of those keys are defined: Shift+1 is the
// code of "1" with Shift, whatever character the desktop's layout puts on that key.
#include <QKeyCombination>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <optional>

namespace shortcuts {

constexpr int ShiftBit = 0x2000;
constexpr int CtrlBit = 0x4000;
constexpr int AltBit = 0x8000;

// The key combinations a code stands for, the main one first, then the other ways the same key
// arrives in Qt (the keypad's Enter for Enter, a keypad arrow with Num Lock off, Shift+! for
// Shift+1). Empty for 0 and for a code that is no key: an unknown virtual-key code, or bits other
// than Shift, Ctrl and Alt in the high byte.
QList<QKeySequence> keysFromCode(int code);

// The code of a key combination as Qt reports it (the key, its modifiers, the keypad flag); 0 when
// the key has no code (a modifier alone, the Meta key, a character no US key gives).
int codeFromKey(QKeyCombination key);

// The code of an action's shortcut: of its first key combination, 0 when it has none or none that
// can be stored.
int codeFromSequence(const QKeySequence &sequence);

// The text of a code as the user reads it ("Ctrl+N"); empty for 0 or a code that is no key.
QString codeText(int code);

// A value read from the file: a whole decimal number from 0 to 65535 (spaces around it allowed);
// nothing for anything else (text, a negative number, a number too big for a code).
std::optional<int> parseCode(const QString &text);

} // namespace shortcuts
