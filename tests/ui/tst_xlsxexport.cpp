// The spreadsheet export read back with a real reader (python3-openpyxl): header row of field names,
// text, integer, decimal, date and date-and-time cells, number formats, nulls, column widths, an
// empty dataset, the dataset left on its record, files that cannot be written (a message, nothing
// left under the name), and the toolbar's Export and the grid's "Export XLS" on a real window.
#include "app/ProgramContext.h"
#include "ingredients/frmArticoG.h"
#include "ui/DataGrid.h"
#include "ui/XlsxExport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <unistd.h>

using namespace db;

namespace {

// Prints the first sheet as JSON: the number of sheets, every row as [type, value, number format]
// per cell, and the widths of the columns that have one.
const char *ReaderScript = R"(
import sys, json, datetime, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        t = type(v).__name__
        if isinstance(v, datetime.datetime):
            v = v.isoformat()
        cells.append([t, v, c.number_format])
    rows.append(cells)
widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
print(json.dumps({"sheets": len(wb.worksheets), "rows": rows, "widths": widths}))
)";

// A Python with openpyxl: the system's first (Debian's python3-openpyxl installs there), then the
// one on the path. Empty when there is none.
QString findReader()
{
    for (const QString &python : {QStringLiteral("/usr/bin/python3"), QStandardPaths::findExecutable(QStringLiteral("python3"))}) {
        if (python.isEmpty() || !QFileInfo(python).isExecutable())
            continue;
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return QString();
}

QString &reader()
{
    static QString python = findReader();
    return python;
}

QJsonObject readBack(const QString &file)
{
    QProcess p;
    p.start(reader(), {QStringLiteral("-c"), QString::fromUtf8(ReaderScript), file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// Cell (row, column), both 0-based, of a read-back sheet.
QJsonArray cell(const QJsonObject &sheet, int row, int col)
{
    return sheet["rows"].toArray()[row].toArray()[col].toArray();
}

QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class TstXlsxExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Attachment> att;
    std::unique_ptr<Transaction> trn;
    std::unique_ptr<DataSet> ds;

    std::unique_ptr<DataSet> openArticles(const QString &where)
    {
        auto d = std::make_unique<DataSet>(*trn, "qArticoli");
        d->SelectSQL = {"SELECT id, nome, prezzo, peso, giorno, quando, nota FROM art", where, "ORDER BY id"};
        d->declareField("PREZZO", FieldType::Decimal).displayFormat = "#,##0.00";
        d->declareField("PESO", FieldType::Decimal).displayFormat = "#0.0";
        d->declareField("NOTA", FieldType::String).displayWidth = 250;
        d->addCalculatedField("ETICHETTA", FieldType::String, 40);
        d->OnCalcFields = [](DataSet &s) {
            s["ETICHETTA"].setValue(QStringLiteral("art. ") + s["NOME"].asString());
        };
        d->open();
        return d;
    }

private slots:
    void initTestCase()
    {
        if (reader().isEmpty())
            QSKIP("python3 with openpyxl (python3-openpyxl) is not installed");
        att = std::make_unique<Attachment>();
        att->create(dir.filePath("export.fdb"), {"sysdba", "x", "UTF8"});
        trn = std::make_unique<Transaction>(*att);
        att->executeImmediate(*trn, "CREATE TABLE art (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(30), "
                                    "prezzo NUMERIC(9,2), peso NUMERIC(9,3), giorno DATE, quando TIMESTAMP, "
                                    "nota VARCHAR(250))");
        trn->commitRetaining();
        exec(*trn, "INSERT INTO art VALUES (1, 'Latte intero', 1234.56, 2.5, ?, ?, 'fresco')",
             {QDate(2024, 12, 31), QDateTime(QDate(2024, 3, 5), QTime(10, 30))});
        exec(*trn, "INSERT INTO art VALUES (2, 'Zucchero à la crème', 0.5, 1000, ?, NULL, NULL)", {QDate(2000, 1, 1)});
        exec(*trn, "INSERT INTO art VALUES (3, NULL, NULL, NULL, NULL, NULL, NULL)");
        ds = openArticles(QString());
    }
    void cleanupTestCase()
    {
        ds.reset();
        trn.reset();
        att.reset();
    }

    // Every field in field order with its name; one row per record; each kind of cell with its
    // value and format; nulls; the widths.
    void sheet()
    {
        const QString file = dir.filePath("articoli.xlsx");
        QCOMPARE(ui::writeXlsx(*ds, file), QString());
        const QJsonObject s = readBack(file);
        QCOMPARE(s["sheets"].toInt(), 1);
        const QJsonArray rows = s["rows"].toArray();
        QCOMPARE(rows.size(), 4);

        QStringList header;
        for (const QJsonValue &c : rows[0].toArray())
            header << c.toArray()[1].toString();
        QCOMPARE(header, QStringList({"ID", "NOME", "PREZZO", "PESO", "GIORNO", "QUANDO", "NOTA", "ETICHETTA"}));

        // Integer, text, decimal with its format kept as written, the other format, date, date and
        // time as text, calculated field.
        QCOMPARE(cell(s, 1, 0)[0].toString(), QString("int"));
        QCOMPARE(cell(s, 1, 0)[1].toInt(), 1);
        QCOMPARE(cell(s, 1, 1)[1].toString(), QString("Latte intero"));
        QCOMPARE(cell(s, 1, 1)[2].toString(), QString("@"));
        QCOMPARE(cell(s, 1, 2)[1].toDouble(), 1234.56);
        QCOMPARE(cell(s, 1, 2)[2].toString(), QString("#,##0.00"));
        QCOMPARE(cell(s, 1, 3)[1].toDouble(), 2.5);
        QCOMPARE(cell(s, 1, 3)[2].toString(), QString("#0.0"));
        QCOMPARE(cell(s, 1, 4)[0].toString(), QString("datetime"));
        QCOMPARE(cell(s, 1, 4)[1].toString(), QString("2024-12-31T00:00:00"));
        QCOMPARE(cell(s, 1, 4)[2].toString(), QString("dd/mm/yyyy"));
        QCOMPARE(cell(s, 1, 5)[0].toString(), QString("str"));
        QCOMPARE(cell(s, 1, 5)[1].toString(), ds->fieldByName("QUANDO").displayTextOf(ds->valueAt(0, 5)));
        QVERIFY(cell(s, 1, 5)[1].toString().contains("2024"));
        QCOMPARE(cell(s, 1, 7)[1].toString(), QString("art. Latte intero"));
        QCOMPARE(cell(s, 2, 1)[1].toString(), QString("Zucchero à la crème"));
        QCOMPARE(cell(s, 2, 3)[1].toDouble(), 1000.0);
        QCOMPARE(cell(s, 2, 4)[1].toString(), QString("2000-01-01T00:00:00"));

        // Nulls: a number gives 0, a date and a text stay empty.
        QCOMPARE(cell(s, 3, 0)[1].toInt(), 3);
        QCOMPARE(cell(s, 3, 2)[1].toDouble(), 0.0);
        QCOMPARE(cell(s, 3, 2)[0].toString(), QString("int"));
        QCOMPARE(cell(s, 3, 4)[0].toString(), QString("NoneType"));
        QCOMPARE(cell(s, 3, 1)[0].toString(), QString("NoneType"));
        QCOMPARE(cell(s, 3, 6)[0].toString(), QString("NoneType"));

        // Widths: the text's size (30), the display width capped at 100, the default for short ones.
        const QJsonObject widths = s["widths"].toObject();
        const auto width = [&](const char *col) { return widths[col].toDouble(); };
        QVERIFY2(width("B") >= 30 && width("B") < 31, qPrintable(QString::number(width("B"))));
        QVERIFY2(width("G") >= 100 && width("G") < 101, qPrintable(QString::number(width("G"))));
        QVERIFY2(width("H") >= 40 && width("H") < 41, qPrintable(QString::number(width("H"))));
        QVERIFY2(width("A") >= 10 && width("A") < 11, qPrintable(QString::number(width("A"))));
    }

    // No records: the header row only.
    void emptyDataSet()
    {
        auto empty = openArticles("WHERE id < 0");
        QVERIFY(empty->isEmpty());
        const QString file = dir.filePath("vuoto.xlsx");
        QCOMPARE(ui::writeXlsx(*empty, file), QString());
        const QJsonObject s = readBack(file);
        QCOMPARE(s["rows"].toArray().size(), 1);
        QCOMPARE(cell(s, 0, 1)[1].toString(), QString("NOME"));
    }

    // The dataset stays on its record and does not even scroll (its windows do not follow); the
    // command writes through the save dialog, adding the extension to a bare name.
    void positionKeptThroughCommand()
    {
        ScriptedPrompter prompter;
        ds->setRecNo(1);
        QSignalSpy moved(ds.get(), &DataSet::currentChanged);
        prompter.expectSaveFileName(dir.filePath("senzaestensione"));
        QVERIFY(ui::exportDataSetXlsx(ds.get()));
        prompter.verifyDone();
        QCOMPARE(ds->recNo(), 1);
        QCOMPARE(moved.count(), 0);
        QCOMPARE(readBack(dir.filePath("senzaestensione.xlsx"))["rows"].toArray().size(), 4);

        // Cancelled: nothing written, no message.
        prompter.expectSaveFileName(QString());
        QVERIFY(!ui::exportDataSetXlsx(ds.get()));
        prompter.verifyDone();
    }

    // A name that cannot be written: an error text, nothing left in the folder under any name, and
    // the command shows a message.
    void unwritable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        QTest::newRow("name taken by a folder") << "folder";
        QTest::newRow("read-only folder") << "readonly";
    }
    void unwritable()
    {
        QFETCH(QString, kind);
        QTemporaryDir base;
        QString folder = base.path();
        QString file;
        if (kind == "missing") {
            file = base.filePath("manca/articoli.xlsx");
        } else if (kind == "folder") {
            QVERIFY(QDir(folder).mkdir("articoli.xlsx"));
            file = base.filePath("articoli.xlsx");
        } else {
            if (geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            folder = base.filePath("solalettura");
            QVERIFY(QDir(base.path()).mkdir("solalettura"));
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            file = QDir(folder).filePath("articoli.xlsx");
        }
        const QStringList before = entries(folder);
        QVERIFY(!ui::writeXlsx(*ds, file).isEmpty());
        QCOMPARE(entries(folder), before);

        ScriptedPrompter prompter;
        prompter.expectSaveFileName(file);
        prompter.expectError("Impossibile scrivere il file");
        QVERIFY(!ui::exportDataSetXlsx(ds.get()));
        prompter.verifyDone();
        QCOMPARE(entries(folder), before);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    // What the file cannot hold as such still gives a file: a date before 1900 goes as text, a text
    // longer than a cell's limit is cut at the limit.
    void beyondTheFileLimits()
    {
        att->executeImmediate(*trn, "CREATE TABLE vecchi (giorno DATE)");
        trn->commitRetaining();
        exec(*trn, "INSERT INTO vecchi VALUES (?)", {QDate(1850, 6, 1)});
        DataSet d(*trn, "qVecchi");
        d.SelectSQL = {"SELECT giorno FROM vecchi"};
        d.addCalculatedField("LUNGO", FieldType::String, 40000);
        d.OnCalcFields = [](DataSet &s) { s["LUNGO"].setValue(QString(40000, QLatin1Char('x'))); };
        d.open();
        const QString file = dir.filePath("limiti.xlsx");
        QCOMPARE(ui::writeXlsx(d, file), QString());
        const QJsonObject s = readBack(file);
        QCOMPARE(cell(s, 1, 0)[1].toString(), d.fieldByName("GIORNO").displayTextOf(QDate(1850, 6, 1)));
        QCOMPARE(cell(s, 1, 1)[1].toString().size(), 32767);
    }

    // An existing file under the name is replaced whole, keeping its permissions.
    void replacesOldFile()
    {
        const QString file = dir.filePath("vecchio.xlsx");
        {
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("not a spreadsheet");
        }
        const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                           QFileDevice::WriteGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(file, perms));
        QCOMPARE(ui::writeXlsx(*ds, file), QString());
        QCOMPARE(readBack(file)["rows"].toArray().size(), 4);
        QVERIFY(!entries(dir.path()).join(' ').contains(".vecchio.xlsx."));
        QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser), perms);
    }

    // The ingredient table: the toolbar's Export and the grid's "Export XLS" write its dataset.
    void windowCommands()
    {
        ProgramContext ctx(true);
        ctx.frm->Tabellaingredienti1->trigger();
        auto *table = qobject_cast<TfrmArticoG *>(ctx.frm->GetMDIForm(QStringLiteral("frmArticoG")));
        QVERIFY(table);
        QApplication::processEvents();
        DataSet *main = table->MainDataSet;
        QVERIFY(main && main->recordCount() > 0);
        QVERIFY(ctx.frm->sbExport->isEnabled());
        main->setRecNo(main->recordCount() - 1);

        const QString viaToolbar = dir.filePath("ingredienti.xlsx");
        ctx.prompter.expectSaveFileName(viaToolbar);
        ctx.frm->sbExport->click();
        ctx.prompter.verifyDone();
        QJsonObject s = readBack(viaToolbar);
        QCOMPARE(s["rows"].toArray().size(), main->recordCount() + 1);
        QCOMPARE(cell(s, 0, main->fieldByName("NOME").index())[1].toString(), QString("NOME"));
        QCOMPARE(cell(s, 1, main->fieldByName("NOME").index())[1].toString(),
                 main->valueAt(0, main->fieldByName("NOME").index()).toString());
        QCOMPARE(main->recNo(), main->recordCount() - 1);

        // Right click on the grid: the pop-up with its single item.
        QWidget *view = table->grdArticoli->view();
        QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
        emit view->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = table->findChild<QMenu *>(QStringLiteral("PopupMenuXls"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 1);
        QCOMPARE(menu->actions()[0]->text(), QString("Export XLS"));
        QCOMPARE(table->ExportDataSet.data(), main);
        const QString viaPopup = dir.filePath("dalmenu.xlsx");
        ctx.prompter.expectSaveFileName(viaPopup);
        menu->actions()[0]->trigger();
        ctx.prompter.verifyDone();
        QVERIFY(!table->ExportDataSet);
        QCOMPARE(readBack(viaPopup)["rows"].toArray().size(), main->recordCount() + 1);
        menu->close();
    }

    // The recipe table and the warehouse view offer the same pop-up for their grid's dataset.
    void popUpOfOtherTables_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("grid");
        QTest::newRow("recipes") << "frmRicetteG" << "grdRicette";
        QTest::newRow("warehouse") << "frmMagazzino" << "grdArticoli";
    }
    void popUpOfOtherTables()
    {
        QFETCH(QString, window);
        QFETCH(QString, grid);
        ProgramContext ctx(true);
        (window == "frmRicetteG" ? ctx.frm->Tabellaricette1 : ctx.frm->Visualizzamagazzino1)->trigger();
        auto *child = qobject_cast<TfrmMDIChild *>(ctx.frm->GetMDIForm(window));
        QVERIFY(child);
        auto *g = child->findChild<ui::DataGrid *>(grid);
        QVERIFY(g && g->dataSet() && g->dataSet()->active());
        emit g->view()->customContextMenuRequested(QPoint(5, 5));
        QMenu *menu = child->findChild<QMenu *>(QStringLiteral("PopupMenuXls"));
        QVERIFY(menu);
        QCOMPARE(child->ExportDataSet.data(), g->dataSet());
        const QString file = dir.filePath(window + ".xlsx");
        ctx.prompter.expectSaveFileName(file);
        menu->actions()[0]->trigger();
        ctx.prompter.verifyDone();
        QCOMPARE(readBack(file)["rows"].toArray().size(), g->dataSet()->recordCount() + 1);
        menu->close();
    }
};

QTEST_MAIN(TstXlsxExport)
#include "tst_xlsxexport.moc"
