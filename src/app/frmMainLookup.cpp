// The main window's lookup helpers: the lookup of a description field while it is typed, the record
// search of a window's code field, and the required-field checks of the edit boxes.
#include "frmMain.h"

#include "data/frmListaDlg.h"
#include "db/DataSet.h"
#include "ui/DBControls.h"
#include "ui/Prompter.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

bool TfrmMain::CheckLookUpDesc(db::Field &field, const QString &filter, std::function<void()> onNew)
{
    return ListaDlg().CheckLookUpDesc(field, filter, std::move(onNew));
}

bool TfrmMain::ListSearch(db::Field &field)
{
    if (!ListaDlg().ListSearch(field))
        return false;
    // The window's dataset moved: its binding to the main window is renewed.
    if (QMdiSubWindow *sub = MDIArea ? MDIArea->currentSubWindow() : nullptr)
        emit childActivated(sub->widget() ? sub->widget() : sub);
    return true;
}

bool TfrmMain::IsRequired(const db::Field &field) { return TfrmListaDlg::IsRequired(field); }

bool TfrmMain::CheckRequired(ui::DBEdit *editBox)
{
    if (!editBox || !editBox->text().isEmpty())
        return true;
    db::Field *field = editBox->field();
    if (!field || !IsRequired(*field))
        return true;
    // The focus is on its way elsewhere: it comes back once that move is over.
    QPointer<ui::DBEdit> box(editBox);
    QTimer::singleShot(0, editBox, [box] {
        if (box)
            box->setFocus(Qt::OtherFocusReason);
    });
    return false;
}
