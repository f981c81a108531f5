#include "ShortcutCodes.h"

#include <array>

namespace shortcuts {
namespace {

// A virtual-key code and the Qt key it is; keypad keys carry Qt's keypad flag.
struct VirtualKey {
    int vk;
    Qt::Key key;
    bool keypad;
};

constexpr int VkReturn = 0x0D;
constexpr int VkTab = 0x09;
constexpr int VkDecimal = 0x6E;

// Every key that can carry a shortcut. Lock keys, the Windows keys and the modifiers themselves
// are left out: they are no shortcut.
const std::array VirtualKeys = {
    VirtualKey{0x08, Qt::Key_Backspace, false},
    VirtualKey{VkTab, Qt::Key_Tab, false},
    VirtualKey{0x0C, Qt::Key_Clear, false},
    VirtualKey{VkReturn, Qt::Key_Return, false},
    VirtualKey{0x13, Qt::Key_Pause, false},
    VirtualKey{0x1B, Qt::Key_Escape, false},
    VirtualKey{0x20, Qt::Key_Space, false},
    VirtualKey{0x21, Qt::Key_PageUp, false},
    VirtualKey{0x22, Qt::Key_PageDown, false},
    VirtualKey{0x23, Qt::Key_End, false},
    VirtualKey{0x24, Qt::Key_Home, false},
    VirtualKey{0x25, Qt::Key_Left, false},
    VirtualKey{0x26, Qt::Key_Up, false},
    VirtualKey{0x27, Qt::Key_Right, false},
    VirtualKey{0x28, Qt::Key_Down, false},
    VirtualKey{0x2C, Qt::Key_Print, false},
    VirtualKey{0x2D, Qt::Key_Insert, false},
    VirtualKey{0x2E, Qt::Key_Delete, false},
    VirtualKey{0x2F, Qt::Key_Help, false},
    VirtualKey{0x5D, Qt::Key_Menu, false},
    VirtualKey{0x6A, Qt::Key_Asterisk, true},
    VirtualKey{0x6B, Qt::Key_Plus, true},
    VirtualKey{0x6D, Qt::Key_Minus, true},
    VirtualKey{VkDecimal, Qt::Key_Period, true},
    VirtualKey{0x6F, Qt::Key_Slash, true},
    // The punctuation keys of the US layout, unshifted.
    VirtualKey{0xBA, Qt::Key_Semicolon, false},
    VirtualKey{0xBB, Qt::Key_Equal, false},
    VirtualKey{0xBC, Qt::Key_Comma, false},
    VirtualKey{0xBD, Qt::Key_Minus, false},
    VirtualKey{0xBE, Qt::Key_Period, false},
    VirtualKey{0xBF, Qt::Key_Slash, false},
    VirtualKey{0xC0, Qt::Key_QuoteLeft, false},
    VirtualKey{0xDB, Qt::Key_BracketLeft, false},
    VirtualKey{0xDC, Qt::Key_Backslash, false},
    VirtualKey{0xDD, Qt::Key_BracketRight, false},
    VirtualKey{0xDE, Qt::Key_Apostrophe, false},
};

// What Shift makes of the digit and punctuation keys on the US layout: Qt reports the character
// (Shift+1 arrives as Shift+!), the code keeps the key.
struct ShiftedKey {
    Qt::Key key;
    int vk;
};
const std::array ShiftedKeys = {
    ShiftedKey{Qt::Key_ParenRight, 0x30}, ShiftedKey{Qt::Key_Exclam, 0x31},     ShiftedKey{Qt::Key_At, 0x32},
    ShiftedKey{Qt::Key_NumberSign, 0x33}, ShiftedKey{Qt::Key_Dollar, 0x34},     ShiftedKey{Qt::Key_Percent, 0x35},
    ShiftedKey{Qt::Key_AsciiCircum, 0x36}, ShiftedKey{Qt::Key_Ampersand, 0x37}, ShiftedKey{Qt::Key_Asterisk, 0x38},
    ShiftedKey{Qt::Key_ParenLeft, 0x39},  ShiftedKey{Qt::Key_Colon, 0xBA},      ShiftedKey{Qt::Key_Plus, 0xBB},
    ShiftedKey{Qt::Key_Less, 0xBC},       ShiftedKey{Qt::Key_Underscore, 0xBD}, ShiftedKey{Qt::Key_Greater, 0xBE},
    ShiftedKey{Qt::Key_Question, 0xBF},   ShiftedKey{Qt::Key_AsciiTilde, 0xC0}, ShiftedKey{Qt::Key_BraceLeft, 0xDB},
    ShiftedKey{Qt::Key_Bar, 0xDC},        ShiftedKey{Qt::Key_BraceRight, 0xDD}, ShiftedKey{Qt::Key_QuoteDbl, 0xDE},
};

// The keys of the Italian layout that the US one lacks, with the virtual-key code the Italian
// layout gives them and whether Shift makes them: the + key is the US = key's code, è the US ; key's,
// and so on. A key only counts as Italian with that same Shift state, so that the US meaning of a
// character (Shift+= for +) still holds when it is typed with Shift.
struct ItalianKey {
    Qt::Key key;
    int vk;
    bool shift;
};
constexpr int VkOem102 = 0xE2;   // the < > key left of Z
const std::array ItalianKeys = {
    ItalianKey{Qt::Key_Plus, 0xBB, false},     ItalianKey{Qt::Key_Egrave, 0xBA, false},
    ItalianKey{Qt::Key_Ograve, 0xC0, false},   ItalianKey{Qt::Key_Agrave, 0xDE, false},
    ItalianKey{Qt::Key_Ugrave, 0xBF, false},   ItalianKey{Qt::Key_Igrave, 0xDD, false},
    ItalianKey{Qt::Key_Less, VkOem102, false}, ItalianKey{Qt::Key_Eacute, 0xBA, true},
    ItalianKey{Qt::Key_Ccedilla, 0xC0, true},  ItalianKey{Qt::Key_degree, 0xDE, true},
    ItalianKey{Qt::Key_section, 0xBF, true},
};

// The Qt key of a virtual-key code, nothing for a code that is no key.
std::optional<VirtualKey> fromVk(int vk)
{
    if (vk >= '0' && vk <= '9')
        return VirtualKey{vk, Qt::Key(Qt::Key_0 + (vk - '0')), false};
    if (vk >= 'A' && vk <= 'Z')
        return VirtualKey{vk, Qt::Key(Qt::Key_A + (vk - 'A')), false};
    if (vk >= 0x60 && vk <= 0x69)
        return VirtualKey{vk, Qt::Key(Qt::Key_0 + (vk - 0x60)), true};
    if (vk >= 0x70 && vk <= 0x87)
        return VirtualKey{vk, Qt::Key(Qt::Key_F1 + (vk - 0x70)), false};
    for (const VirtualKey &k : VirtualKeys)
        if (k.vk == vk)
            return k;
    if (vk == VkOem102)
        return VirtualKey{vk, Qt::Key_Less, false};
    return std::nullopt;
}

// The virtual-key code of a Qt key, 0 when it has none. keypad: the key came from the keypad.
int toVk(Qt::Key key, bool keypad)
{
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return 0x60 + (key - Qt::Key_0);
        // The keypad's decimal key gives a comma on an Italian desktop.
        if (key == Qt::Key_Comma)
            return VkDecimal;
        if (key == Qt::Key_Enter)
            return VkReturn;
        for (const VirtualKey &k : VirtualKeys)
            if (k.keypad && k.key == key)
                return k.vk;
        // With Num Lock off the keypad gives the arrows, Home, End and the others: the same keys.
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    if (key == Qt::Key_Enter)
        return VkReturn;
    for (const VirtualKey &k : VirtualKeys)
        if (!k.keypad && k.key == key)
            return k.vk;
    return 0;
}

bool isNavigationKey(int vk) { return vk == 0x0C || (vk >= 0x21 && vk <= 0x28) || vk == 0x2D || vk == 0x2E; }

} // namespace

QList<QKeySequence> keysFromCode(int code)
{
    constexpr int ModifierBits = ShiftBit | CtrlBit | AltBit;
    if (code <= 0 || code > 0xFFFF || (code & 0xFF00 & ~ModifierBits) != 0)
        return {};
    const std::optional<VirtualKey> key = fromVk(code & 0xFF);
    if (!key)
        return {};

    Qt::KeyboardModifiers modifiers;
    if (code & ShiftBit)
        modifiers |= Qt::ShiftModifier;
    if (code & CtrlBit)
        modifiers |= Qt::ControlModifier;
    if (code & AltBit)
        modifiers |= Qt::AltModifier;

    QList<QKeySequence> keys;
    keys << QKeySequence(QKeyCombination(key->keypad ? modifiers | Qt::KeypadModifier : modifiers, key->key));
    // The other ways Qt reports the same key.
    if (key->vk == VkReturn)
        keys << QKeySequence(QKeyCombination(modifiers | Qt::KeypadModifier, Qt::Key_Enter));
    if (isNavigationKey(key->vk))
        keys << QKeySequence(QKeyCombination(modifiers | Qt::KeypadModifier, key->key));
    if (key->vk == VkDecimal)
        keys << QKeySequence(QKeyCombination(modifiers | Qt::KeypadModifier, Qt::Key_Comma));
    if (key->vk == VkTab && (code & ShiftBit))
        keys << QKeySequence(QKeyCombination(modifiers, Qt::Key_Backtab));
    if ((code & ShiftBit) && !key->keypad)
        for (const ShiftedKey &s : ShiftedKeys)
            if (s.vk == key->vk)
                keys << QKeySequence(QKeyCombination(modifiers, s.key));
    if (!key->keypad)
        for (const ItalianKey &k : ItalianKeys)
            if (k.vk == key->vk && k.shift == bool(code & ShiftBit) && k.key != key->key)
                keys << QKeySequence(QKeyCombination(modifiers, k.key));
    return keys;
}

int codeFromKey(QKeyCombination combination)
{
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    // The Windows key has no bit in the code.
    if (modifiers & Qt::MetaModifier)
        return 0;
    int bits = 0;
    if (modifiers & Qt::ShiftModifier)
        bits |= ShiftBit;
    if (modifiers & Qt::ControlModifier)
        bits |= CtrlBit;
    if (modifiers & Qt::AltModifier)
        bits |= AltBit;

    const Qt::Key key = combination.key();
    int vk = toVk(key, modifiers & Qt::KeypadModifier);
    if (vk == 0 && key == Qt::Key_Backtab) {
        vk = VkTab;
        bits |= ShiftBit;
    }
    if (vk == 0 && !(modifiers & Qt::KeypadModifier)) {
        for (const ItalianKey &k : ItalianKeys)
            if (k.key == key && k.shift == bool(modifiers & Qt::ShiftModifier)) {
                vk = k.vk;
                break;
            }
    }
    if (vk == 0) {
        for (const ShiftedKey &s : ShiftedKeys)
            if (s.key == key) {
                vk = s.vk;
                bits |= ShiftBit;
                break;
            }
    }
    return vk == 0 ? 0 : vk | bits;
}

int codeFromSequence(const QKeySequence &sequence)
{
    return sequence.isEmpty() ? 0 : codeFromKey(sequence[0]);
}

QString codeText(int code)
{
    const QList<QKeySequence> keys = keysFromCode(code);
    return keys.isEmpty() ? QString() : keys.first().toString(QKeySequence::NativeText);
}

std::optional<int> parseCode(const QString &text)
{
    const QString t = text.trimmed();
    // Digits only: no sign, no base prefix, no thousands separator.
    if (t.isEmpty())
        return std::nullopt;
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qulonglong value = t.toULongLong(&ok);
    if (!ok || value > 0xFFFF)
        return std::nullopt;
    return int(value);
}

} // namespace shortcuts
