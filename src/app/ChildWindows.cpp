// The program's window classes by component name: the main window's commands create them from here.
// Each window adds its line.
#include "frmDomini.h"
#include "frmMain.h"
#include "frmPreferenze.h"
#include "ingredients/frmArtico.h"
#include "ingredients/frmArticoG.h"
#include "ingredients/frmCategorie.h"
#include "recipes/frmRicette.h"
#include "recipes/frmRicetteG.h"
#include "stock/frmCarico.h"
#include "stock/frmDoc.h"
#include "stock/frmMagazzino.h"
#include "stock/frmRintraccia.h"
#include "suppliers/frmAnagraf.h"
#include "suppliers/frmFornitori.h"

// Maps each component name to a factory that builds a new window of its class every time it is
// called. The names are the keys that the main window's commands look up. frmRintraccia and
// frmRintracciaP are two separate entries that build two different classes. The order of
// registration follows no rule here, so a new window only needs its header included above and one
// more line added.
void TfrmMain::RegisterChildWindows()
{
    registerChildWindow(QStringLiteral("frmDomini"), [] { return new TfrmDomini; });
    registerChildWindow(QStringLiteral("frmPreferenze"), [] { return new TfrmPreferenze; });
    registerChildWindow(QStringLiteral("frmFornitori"), [] { return new TfrmFornitori; });
    registerChildWindow(QStringLiteral("frmAnagraf"), [] { return new TfrmAnagraf; });
    registerChildWindow(QStringLiteral("frmArticoG"), [] { return new TfrmArticoG; });
    registerChildWindow(QStringLiteral("frmCategorie"), [] { return new TfrmCategorie; });
    registerChildWindow(QStringLiteral("frmArtico"), [] { return new TfrmArtico; });
    registerChildWindow(QStringLiteral("frmRicetteG"), [] { return new TfrmRicetteG; });
    registerChildWindow(QStringLiteral("frmRicette"), [] { return new TfrmRicette; });
    registerChildWindow(QStringLiteral("frmCarico"), [] { return new TfrmCarico; });
    registerChildWindow(QStringLiteral("frmDoc"), [] { return new TfrmDoc; });
    registerChildWindow(QStringLiteral("frmMagazzino"), [] { return new TfrmMagazzino; });
    registerChildWindow(QStringLiteral("frmRintraccia"), [] { return new TfrmRintraccia; });
    registerChildWindow(QStringLiteral("frmRintracciaP"), [] { return new TfrmRintracciaP; });
}
