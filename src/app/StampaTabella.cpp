/*
 * Builds one ui::GridReport with the fixed page settings of a table window's list, then prints it
 * or opens its preview.
 */
#include "app/StampaTabella.h"

#include "app/AppConfig.h"
#include "ui/GridReport.h"

namespace {

// A fresh report is configured on every call, so no setting survives from one print to the next.
// headerCentre holds the two header lines in order.
ui::GridReport report(const ui::DataGrid &grid, const QString &titolo, const QString &lavoro)
{
    const AppConfigData &cfg = AppConfig();
    ui::GridReport r(grid);
    r.orientation = QPageLayout::Landscape;
    r.margins = {12.5, 15, 12.5, 15};
    r.headerDistance = 8;
    r.footerDistance = 7;
    r.headerCentre = {cfg.CompanyName + QStringLiteral(" - P.IVA ") + cfg.VatNumber, titolo};
    r.jobName = lavoro;
    r.printBands = false;
    r.printFooter = false;
    return r;
}

} // namespace

void StampaTabella(const ui::DataGrid &grid, const QString &titolo, const QString &lavoro)
{
    // false means no printer dialog.
    report(grid, titolo, lavoro).print(false);
}

void AnteprimaTabella(const ui::DataGrid &grid, const QString &titolo, const QString &lavoro, bool preview, bool dialog)
{
    ui::GridReport r = report(grid, titolo, lavoro);
    if (preview)
        r.preview();
    else
        r.print(dialog);
}
