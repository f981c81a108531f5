/*
 * Records each message the program shows and checks it against a queue of expectations that the
 * test builds with the expect* calls. Every prompter override first appends the call to messages_,
 * then calls take(), which compares the call with the front of script_: on a match it pops it,
 * otherwise it adds a line to unexpected_. Questions, save dialogs and modal dialogs are answered
 * from the matched expectation. A call that does not match answers No, an empty file name or
 * Rejected. verifyDone() turns anything left on either side into a test failure, and reset()
 * empties all three lists between phases.
 */
#include "ScriptedPrompter.h"

#include <QDialog>
#include <QTest>

// previous_ is read before install() replaces the prompter, so the destructor can put the earlier
// one back.
ScriptedPrompter::ScriptedPrompter() : previous_(&ui::Prompter::instance())
{
    ui::Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    // The Qt prompter is the built-in one: installing nullptr brings it back.
    ui::Prompter::install(dynamic_cast<ui::QtPrompter *>(previous_) ? nullptr : previous_);
}

QString ScriptedPrompter::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Info: return QStringLiteral("info");
    case Kind::Error: return QStringLiteral("error");
    case Kind::Ask: return QStringLiteral("ask");
    case Kind::SaveFileName: return QStringLiteral("saveFileName");
    case Kind::Exec: return QStringLiteral("dialog");
    }
    return QString();
}

QString ScriptedPrompter::Expectation::describe() const
{
    if (anyText)
        return kindName(kind);
    // Gives texts such as `info "Salvato"` or `error containing "disco"`; an expectation that
    // accepts any text is shown by its kind alone.
    return QStringLiteral("%1%2 \"%3\"").arg(kindName(kind), contains ? QStringLiteral(" containing") : QString(), text);
}

ScriptedPrompter::Expectation ScriptedPrompter::expectation(Kind kind, const QString &text)
{
    Expectation e;
    e.kind = kind;
    e.text = text;
    return e;
}

void ScriptedPrompter::expectInfo(const QString &text) { script_.push_back(expectation(Kind::Info, text)); }

void ScriptedPrompter::expectError(const QString &textContains)
{
    Expectation e = expectation(Kind::Error, textContains);
    e.contains = true;
    // An empty textContains sets anyText, so every error text matches, whatever it says.
    e.anyText = textContains.isEmpty();
    script_.push_back(e);
}

void ScriptedPrompter::expectAsk(const QString &text, bool answer)
{
    Expectation e = expectation(Kind::Ask, text);
    e.answer = answer;
    script_.push_back(e);
}

void ScriptedPrompter::expectDialog(const QString &windowTitle, DialogHandler handler)
{
    Expectation e = expectation(Kind::Exec, windowTitle);
    e.handler = std::move(handler);
    script_.push_back(e);
}

void ScriptedPrompter::expectDialog(DialogHandler handler)
{
    // With anyText set, the window title passed to take() is never compared.
    Expectation e = expectation(Kind::Exec, QString());
    e.anyText = true;
    e.handler = std::move(handler);
    script_.push_back(e);
}

void ScriptedPrompter::expectSaveFileName(const QString &fileName)
{
    // A save dialog is matched by kind only: the caption the program passes is never checked.
    Expectation e = expectation(Kind::SaveFileName, QString());
    e.anyText = true;
    e.fileName = fileName;
    script_.push_back(e);
}

int ScriptedPrompter::acceptDialog(QDialog *) { return QDialog::Accepted; }
int ScriptedPrompter::rejectDialog(QDialog *) { return QDialog::Rejected; }

// Kind and text must both match the front expectation. On a mismatch the expectation stays at the
// front, so the next call is still compared with it, and one stray message does not push the rest
// of the script out of step.
bool ScriptedPrompter::take(Kind kind, const QString &text, Expectation *out)
{
    const QString shown = QStringLiteral("%1 \"%2\"").arg(kindName(kind), text);
    if (script_.empty()) {
        unexpected_ << shown + QStringLiteral(" (nothing more was expected)");
        return false;
    }
    const Expectation &next = script_.front();
    // contains compares a substring, and otherwise the whole text must be equal; for example, an
    // expected "disco" matches "Errore sul disco C" only when contains is set.
    const bool textMatches = next.anyText || (next.contains ? text.contains(next.text) : text == next.text);
    if (next.kind != kind || !textMatches) {
        unexpected_ << shown + QStringLiteral(" (expected ") + next.describe() + QLatin1Char(')');
        return false;
    }
    *out = next;
    script_.pop_front();
    return true;
}

void ScriptedPrompter::info(const QString &text, const QString &title)
{
    messages_.append({Kind::Info, text, title});
    Expectation e;
    take(Kind::Info, text, &e);
}

void ScriptedPrompter::error(const QString &text)
{
    messages_.append({Kind::Error, text, QString()});
    Expectation e;
    take(Kind::Error, text, &e);
}

bool ScriptedPrompter::ask(const QString &text, const QString &title, ui::Icon, bool)
{
    messages_.append({Kind::Ask, text, title});
    Expectation e;
    // If take() fails, the && stops evaluation, so a question nobody expected is answered No.
    return take(Kind::Ask, text, &e) && e.answer;
}

QString ScriptedPrompter::saveFileName(const QString &caption, const QString &dir, const QString &)
{
    messages_.append({Kind::SaveFileName, caption, dir});
    Expectation e;
    // An empty name is what the program receives for a cancelled save dialog, so a mismatch looks
    // like a cancel.
    return take(Kind::SaveFileName, caption, &e) ? e.fileName : QString();
}

int ScriptedPrompter::exec(QDialog *dialog)
{
    // A null dialog is still recorded and matched, with an empty title.
    const QString title = dialog ? dialog->windowTitle() : QString();
    messages_.append({Kind::Exec, title, QString()});
    Expectation e;
    if (!take(Kind::Exec, title, &e))
        return QDialog::Rejected;
    // An expectation without a handler accepts the dialog.
    const int result = e.handler ? e.handler(dialog) : int(QDialog::Accepted);
    if (dialog)
        dialog->setResult(result);
    return result;
}

void ScriptedPrompter::verifyDone()
{
    // QVERIFY2 returns from the function when it fails, so leftover expectations are reported only
    // when there was no unexpected message.
    QStringList pending;
    for (const Expectation &e : script_)
        pending << e.describe();
    QVERIFY2(unexpected_.isEmpty(),
             qPrintable(QStringLiteral("unexpected messages: ") + unexpected_.join(QStringLiteral("; "))));
    QVERIFY2(pending.isEmpty(), qPrintable(QStringLiteral("never shown: ") + pending.join(QStringLiteral("; "))));
}

void ScriptedPrompter::reset()
{
    // Clearing all three lists means that calls from an earlier phase count neither as expected
    // nor as unexpected in the next phase.
    script_.clear();
    messages_.clear();
    unexpected_.clear();
}
