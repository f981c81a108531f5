/*
 * Runs the ingredient card. tabArticoli edits one ingredient at a time from a list narrowed by the
 * shared category and preferred filters, and qStorico shows the document rows of the current
 * ingredient with a running stock balance. Both statements are kept as lists of lines; each
 * filter, negative-balance or usage-date choice swaps one line at a fixed index through
 * setSelectLine, so every replacement must be a single line that keeps the statement valid.
 * CaricaStorico reads the history again whenever the current id changes; OnCalcFields fills its
 * calculated columns row by row from description tables read at each open. Filter values are
 * stored in frmMain, where later activations find them.
 */
#include "ingredients/frmArtico.h"

#include "app/frmMain.h"
#include "app/frmWait.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ingredients/FiltroCategoria.h"
#include "ingredients/RegoleIngrediente.h"
#include "ui/DBControls.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <optional>

namespace {

const QString QtyFormat = QStringLiteral("#,##0.00");
const QString PercentFormat = QStringLiteral("#0.00%");
const QString EditFormat = QStringLiteral("0.00");

// "Riferimento" with and without the two usage-date columns beside it.
constexpr int RiferimentoWide = 483;
// The difference, 483 - 275 = 208, equals the two 104-wide date columns, so showing the dates
// leaves the grid's total column width unchanged.
constexpr int RiferimentoNarrow = 275;

// Backgrounds for history rows whose balance is exactly zero (yellow) or below zero (red).
const QColor Giallo(0xFF, 0xFF, 0x00);
const QColor Rosso(0xFF, 0x00, 0x00);

} // namespace

// --- statements ------------------------------------------------------------------------------------

QStringList TfrmArtico::ArticoliSQL()
{
    // The composition totals come with every read, by the same rule as CalcolaTotali applies while
    // the user types: an empty operand counts as 0, a total is empty when all its operands are.
    return {
        QStringLiteral("SELECT a.*, cs.carico, cs.scarico, cs.saldo,"),
        QStringLiteral("       CAST (IIF (a.proteine IS NULL AND a.lattosio IS NULL, NULL, COALESCE (a.proteine, 0) + COALESCE (a.lattosio, 0)) AS NUMERIC(18,2)) slng,"),
        QStringLiteral("       CAST (IIF (a.zuccheri IS NULL AND a.grassi IS NULL AND a.proteine IS NULL AND a.lattosio IS NULL AND a.altri_solidi IS NULL, NULL, "
                       "COALESCE (a.zuccheri, 0) + COALESCE (a.grassi, 0) + COALESCE (a.proteine, 0) + COALESCE (a.lattosio, 0) + COALESCE (a.altri_solidi, 0)) AS NUMERIC(18,2)) secco,"),
        QStringLiteral("       CAST (IIF (a.zuccheri IS NULL AND a.grassi IS NULL AND a.proteine IS NULL AND a.lattosio IS NULL AND a.altri_solidi IS NULL AND a.acqua IS NULL, NULL, "
                       "COALESCE (a.zuccheri, 0) + COALESCE (a.grassi, 0) + COALESCE (a.proteine, 0) + COALESCE (a.lattosio, 0) + COALESCE (a.altri_solidi, 0) + COALESCE (a.acqua, 0)) AS NUMERIC(18,2)) totale"),
        QStringLiteral("  FROM articoli a JOIN carico_scarico cs ON cs.art_id = a.id"),
        CategoriaLine(QString()),
        PreferitiLine(false),
        QStringLiteral("   AND a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')"),
        QStringLiteral(" ORDER BY a.categoria, a.nome"),
    };
}

// A WHERE is always produced, so the AND lines after it stay valid. With no code, comparing the
// column with itself keeps every row that has a category, since a comparison with NULL is never
// true. A code is written as a quoted literal, with its quotes doubled.
QString TfrmArtico::CategoriaLine(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral(" WHERE a.categoria = a.categoria");
    return QStringLiteral(" WHERE a.categoria = ") + db::quoted(code);
}

// Either branch is one line, so the statement keeps its number of lines and every line index stays
// where it was.
QString TfrmArtico::PreferitiLine(bool onlyPreferred)
{
    return onlyPreferred ? QStringLiteral("   AND a.preferito = 1") : QStringLiteral("   AND 1 = 1");
}

QStringList TfrmArtico::StoricoSQL()
{
    // One line per document row of the ingredient, with the codes its columns are made of: the
    // card puts together the kind, the loaded and used quantities, the running balance and the
    // reference ("Riferimento") from them as it reads the rows (see the history's OnCalcFields).
    // Looking up descriptions in the statement costs a subquery per row, and every computed column
    // is one more value fetched for each of tens of thousands of rows.
    //
    // The running balance is the running sum of the article's rows in stock order (loads add,
    // everything else subtracts, as the kind digit of the key says), which is what "GetSaldo"
    // gives for each row. The card sums the rows as they arrive, in key order; "Giacenza < 0"
    // lists only some rows, so there the database computes the sum over every row first (a window
    // over the rows' keys and quantities alone) and keeps the negative ones.
    return {
        QStringLiteral("SELECT d.data, d.genere, d.tipo, d.numero, d.anagr_id, d.qta_pf, d.art_id_base, r.tipo_uso, r.quantita,"),
        QStringLiteral("       d.id, r.id id_riga, r.art_id, r.saldo_id,"),
        DateColonneLine(false),
        NegativiLine(false),
        DateJoinLine(false),
        QStringLiteral(" WHERE r.art_id = :id"),
        QStringLiteral(" ORDER BY r.saldo_id"),
    };
}

// Fills four code-to-text tables in the given transaction. Numeric ids are stored as text, which
// is why Riferimento looks keys up with toString; a key read twice keeps the later text.
TfrmArtico::DescrizioniStorico TfrmArtico::LeggiDescrizioniStorico(db::Transaction &tr)
{
    DescrizioniStorico d;
    auto read = [&tr](const char *sql, QHash<QString, QString> &into) {
        db::Statement s(tr, QString::fromLatin1(sql));
        auto rs = s.open();
        while (rs->next())
            into.insert(rs->value(0).toString(), rs->value(1).toString());
    };
    read("SELECT valore, desc_it FROM domini WHERE dominio = 'TIPI_DOC'", d.tipiDoc);
    read("SELECT valore, desc_it FROM domini WHERE dominio = 'ALTRI_USI'", d.altriUsi);
    read("SELECT id, ragione FROM anagrafica", d.fornitori);
    read("SELECT id, nome FROM articoli", d.articoli);
    return d;
}

// Builds the reference of a history row from its kind. A load joins document type, number and
// supplier, as "<type> 15 - <supplier>"; a production gives the finished quantity with two
// decimals and the base article, as "12.50 Kg. <article>"; any other kind shows its other-use
// description. The text is cut to 60 characters, the length of the RIFERIMENTO field.
QString TfrmArtico::Riferimento(const DescrizioniStorico &d, const QString &genere, const QVariant &tipo,
                                const QVariant &numero, const QVariant &anagrId, const QVariant &qtaPf,
                                const QVariant &artIdBase, const QVariant &tipoUso)
{
    // A missing part empties the whole reference, as a concatenation with an empty value does in SQL.
    auto lookup = [](const QHash<QString, QString> &h, const QVariant &key) -> std::optional<QString> {
        // A null key, a key absent from the table and a null description all count as missing.
        if (key.isNull())
            return std::nullopt;
        const auto it = h.constFind(key.toString());
        if (it == h.constEnd() || it->isNull())
            return std::nullopt;
        return *it;
    };
    QString text;
    if (genere == QLatin1String("C")) {
        const auto t = lookup(d.tipiDoc, tipo);
        const auto f = lookup(d.fornitori, anagrId);
        if (t && f)
            text = *t + QLatin1Char(' ') + numero.toString() + QStringLiteral(" - ") + *f;
    } else if (genere == QLatin1String("P")) {
        const auto r = lookup(d.articoli, artIdBase);
        // A production with no finished quantity gets an empty reference.
        if (r && !qtaPf.isNull())
            text = qtaPf.value<db::Decimal>().toString(2) + QStringLiteral(" Kg. ") + *r;
    } else if (const auto u = lookup(d.altriUsi, tipoUso)) {
        text = *u;
    }
    return text.left(60);
}

// Without the dates the two columns are still selected, as typed nulls under the same names, so
// the record set has the same columns in both modes and the hidden grid columns always find their
// fields.
QString TfrmArtico::DateColonneLine(bool on)
{
    return on ? QStringLiteral("       u.inizio_utilizzo, u.fine_utilizzo,")
              : QStringLiteral("       CAST (NULL AS DATE) inizio_utilizzo, CAST (NULL AS DATE) fine_utilizzo,");
}

// When off, the line is empty and the statement has no join, but the line itself stays, so the
// later indices hold.
QString TfrmArtico::DateJoinLine(bool on)
{
    // Only loads have usage dates: every other row asks for a zero quantity, which the procedure
    // answers at once with two empty dates.
    return on ? QStringLiteral("       LEFT JOIN \"DaiInizioUtilizzo\" (r.art_id, r.saldo_id, IIF (d.genere = 'C', r.quantita, 0)) u ON 1 = 1")
              : QStringLiteral("");
}

// In this mode the database computes the balance as a window sum over all of the article's rows in
// saldo_id order, and only rows below 0 are joined back. Character 11 of the key (counted from 1)
// being '0' marks a load that adds; SaldoProgressivo reads the same position as mid(10, 1). Both
// this subquery and the outer WHERE use :id, and setting the named parameter fills both.
QString TfrmArtico::NegativiLine(bool on)
{
    // The last column (the balance when the database computes it) and the rows it comes from.
    if (!on)
        return QStringLiteral("       CAST (NULL AS NUMERIC(18,2)) saldo_lista\n"
                              "  FROM righe r JOIN documenti d ON d.id = r.doc_id");
    return QStringLiteral("       s.saldo saldo_lista\n"
                          "  FROM (SELECT s.id, s.saldo\n"
                          "          FROM (SELECT s.id, SUM (IIF (SUBSTRING (s.saldo_id FROM 11 FOR 1) = '0', 1, -1) * COALESCE (s.quantita, 0))\n"
                          "                              OVER (ORDER BY s.saldo_id) saldo\n"
                          "                  FROM righe s\n"
                          "                 WHERE s.art_id = :id) s\n"
                          "         WHERE s.saldo < 0) s\n"
                          "       JOIN righe r ON r.id = s.id JOIN documenti d ON d.id = r.doc_id");
}

// Keeps in saldi_, by record number, the balance after each record: the balance before it plus the
// record's own effect. A load's quantity is added and any other quantity subtracted, with an empty
// quantity counting 0. Example: a load of 10 and then a use of 4 give balances 10 and 6.
db::Decimal TfrmArtico::SaldoProgressivo(db::DataSet &ds, int chiave, int quantita)
{
    // The records are computed in their order as they are read: each adds its effect to the
    // balance after the one before. A record computed on its own again finds the balances before
    // it already kept (or sums them once).
    const int i = ds.recNo();
    const auto effetto = [&ds, chiave, quantita](int record) {
        const QVariant q = ds.valueAt(record, quantita);
        const db::Decimal v = q.isNull() ? db::Decimal() : q.value<db::Decimal>();
        return ds.valueAt(record, chiave).toString().mid(10, 1) == QLatin1String("0") ? v : db::Decimal() - v;
    };
    // No current record (recNo below 0) gives zero.
    if (i < 0)
        return db::Decimal();
    // When the balances before this record are not all kept, they are summed again from the first:
    // record 5 computed with an empty cache sums records 0 to 4 first.
    if (int(saldi_.size()) < i) {
        saldi_.clear();
        db::Decimal somma;
        for (int r = 0; r < i; ++r)
            saldi_.push_back(somma = somma + effetto(r));
    }
    // Balances kept after this record are dropped, since they build on this one; they are computed
    // again as those records are reached.
    saldi_.resize(size_t(i) + 1);
    saldi_[size_t(i)] = (i > 0 ? saldi_[size_t(i) - 1] : db::Decimal()) + effetto(i);
    return saldi_[size_t(i)];
}

// --- window ------------------------------------------------------------------------------------------

TfrmArtico::TfrmArtico() : TfrmMDIChild(QStringLiteral("frmArtico"))
{
    setWindowTitle(QStringLiteral("Inserimento ingredienti"));

    // The history first: moving in the list reads it.
    qStorico = dmGenerale->CreateDataSet(QStringLiteral("qStorico"), this);
    qStorico->SelectSQL = StoricoSQL();
    // QUANTITA and SALDO_LISTA are declared as decimals; SaldoProgressivo reads the quantity as a
    // db::Decimal.
    qStorico->declareField(QStringLiteral("QUANTITA"), db::FieldType::Decimal);
    qStorico->declareField(QStringLiteral("SALDO_LISTA"), db::FieldType::Decimal);
    // 10 characters, the length of "Produzione", the longest text this field gets.
    qStorico->addCalculatedField(QStringLiteral("GENERE_DESC"), db::FieldType::String, 10);
    for (const char *name : {"CARICO", "SCARICO", "SALDO"}) {
        db::Field &f = qStorico->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.scale = 2;
        f.displayFormat = QtyFormat;
    }
    // 60 characters, the same length that Riferimento cuts its text to.
    qStorico->addCalculatedField(QStringLiteral("RIFERIMENTO"), db::FieldType::String, 60);
    // Each open reads the descriptions again and empties the balance cache, since the record
    // numbers start over.
    qStorico->BeforeOpen = [this](db::DataSet &) {
        descrizioni_ = LeggiDescrizioniStorico(dmGenerale->ta1);
        saldi_.clear();
    };
    // The handler keeps 15 field pointers across calls; the mutable capture lets it fill them on
    // the first row.
    qStorico->OnCalcFields = [this, campi = std::array<db::Field *, 15>{}](db::DataSet &ds) mutable {
        // The record set keeps its fields for as long as it lives: they are looked up by name
        // once, not for every row of a history of tens of thousands.
        if (!campi[0]) {
            size_t i = 0;
            // The position of each name is the index used below: 0 RIFERIMENTO, 1 GENERE, 8
            // QUANTITA, 9 SALDO_ID, 10 SALDO_LISTA, 11 GENERE_DESC, 12 CARICO, 13 SCARICO, 14
            // SALDO. A name added or moved here must be renumbered there.
            for (const char *name : {"RIFERIMENTO", "GENERE", "TIPO", "NUMERO", "ANAGR_ID", "QTA_PF", "ART_ID_BASE", "TIPO_USO",
                                     "QUANTITA", "SALDO_ID", "SALDO_LISTA", "GENERE_DESC", "CARICO", "SCARICO", "SALDO"})
                campi[i++] = &ds.fieldByName(QString::fromLatin1(name));
        }
        const QString genere = campi[1]->value().toString();
        const QVariant quantita = campi[8]->value();
        campi[0]->setValue(Riferimento(descrizioni_, genere, campi[2]->value(), campi[3]->value(), campi[4]->value(),
                                       campi[5]->value(), campi[6]->value(), campi[7]->value()));
        // Kind C reads as a load, P as production and any other kind as another use. The quantity
        // then goes to CARICO for a load and to SCARICO for every other kind.
        campi[11]->setValue(genere == QLatin1String("C")   ? QStringLiteral("Carico")
                            : genere == QLatin1String("P") ? QStringLiteral("Produzione")
                                                           : QStringLiteral("Altri usi"));
        (genere == QLatin1String("C") ? campi[12] : campi[13])->setValue(quantita);
        // SALDO_LISTA holds a value only in the negative-balance mode, where the database computed
        // the balance; otherwise the running balance is summed here as the rows are read.
        const QVariant lista = campi[10]->value();
        campi[14]->setValue(lista.isNull() ? QVariant::fromValue(SaldoProgressivo(ds, campi[9]->index(), campi[8]->index()))
                                           : lista);
    };
    // The history's :ID holds 0 until CaricaStorico gives it the current ingredient.
    qStorico->setParam(QStringLiteral("ID"), 0);

    tabArticoli = dmGenerale->CreateDataSet(QStringLiteral("tabArticoli"), this);
    tabArticoli->SelectSQL = ArticoliSQL();
    // The shared filter values replace the placeholder lines before the first open, so the list
    // opens already filtered.
    tabArticoli->SelectSQL[LineCategoria] = CategoriaLine(frmMain->FiltroCategoriaIngredienti);
    tabArticoli->SelectSQL[LinePreferiti] = PreferitiLine(frmMain->UsaIngredientiPreferiti);
    // The stock totals and the composition totals are read, never written.
    tabArticoli->setTable(QStringLiteral("articoli"), {QStringLiteral("ID")},
                          {QStringLiteral("CARICO"), QStringLiteral("SCARICO"), QStringLiteral("SALDO"),
                           QStringLiteral("SLNG"), QStringLiteral("SECCO"), QStringLiteral("TOTALE")});
    // A post is refused while the name is empty.
    db::Field &nome = tabArticoli->declareField(QStringLiteral("NOME"), db::FieldType::String);
    nome.required = true;
    nome.displayLabel = QStringLiteral("Ingrediente");
    db::Field &prezzo = tabArticoli->declareField(QStringLiteral("PREZZO"), db::FieldType::Decimal);
    prezzo.displayFormat = QtyFormat;
    prezzo.editFormat = EditFormat;
    for (const char *name : {"CARICO", "SCARICO", "SALDO"})
        tabArticoli->declareField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = QtyFormat;
    // Every composition field shows as a percentage. A change of water only recomputes the totals;
    // a change of a solid goes through ComposizioneChange, which also resets the water. The three
    // totals get no handler, since they are computed.
    for (const char *name : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI", "ACQUA", "SLNG", "SECCO", "TOTALE"}) {
        db::Field &f = tabArticoli->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = PercentFormat;
        f.editFormat = EditFormat;
        if (f.name() == QLatin1String("ACQUA"))
            f.OnChange = [this](db::Field &field) { tabArticoliACQUAChange(field); };
        else if (f.name() != QLatin1String("SLNG") && f.name() != QLatin1String("SECCO") && f.name() != QLatin1String("TOTALE"))
            f.OnChange = [this](db::Field &field) { tabArticoliSolidoChange(field); };
    }
    // Impossible percentages and prices are refused as they are typed.
    ingredienti::ImpostaLimiti(*tabArticoli);
    // The record search lists ingredients by name.
    tabArticoli->declareField(QStringLiteral("ID"), db::FieldType::Integer).lookup = {
        QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("ID"), QStringLiteral("NOME")};

    // Insert, edit and delete each notify the data module through AfterChange.
    const auto changed = [](db::DataSet &ds) { dmGenerale->AfterChange(&ds); };
    tabArticoli->OnNewRecord = [this](db::DataSet &ds) { tabArticoliNewRecord(ds); };
    // The category can be chosen only while a new ingredient is being inserted; editing, deleting,
    // cancelling and posting lock it again.
    tabArticoli->AfterInsert = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(true);
        changed(ds);
    };
    tabArticoli->AfterEdit = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(false);
        changed(ds);
    };
    tabArticoli->AfterDelete = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(false);
        changed(ds);
    };
    tabArticoli->BeforePost = [this](db::DataSet &ds) { tabArticoliBeforePost(ds); };
    tabArticoli->AfterPost = [this](db::DataSet &ds) { tabArticoliAfterPost(ds); };
    // After a cancel the current ingredient may be another one, so the history is asked for again;
    // CaricaStorico reads nothing when the id is unchanged.
    tabArticoli->AfterCancel = [this](db::DataSet &) {
        setCategoriaEditable(false);
        CaricaStorico();
    };
    tabArticoli->BeforeDelete = [this](db::DataSet &ds) { tabArticoliBeforeDelete(ds); };
    // A move to another ingredient shows its history, unless the mover suspended the display and
    // reloads it itself afterwards.
    tabArticoli->AfterScroll = [this](db::DataSet &ds) {
        if (!ds.controlsDisabled())
            CaricaStorico();
    };

    buildWidgets();
    // The filter box takes the shared values before its signals are connected, so these calls
    // change no select line; the lines already hold the same values.
    pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    connect(pnlFiltro, &TFiltroCategoria::categoryChanged, this, &TfrmArtico::FiltroCategoriaChange);
    connect(pnlFiltro, &TFiltroCategoria::preferitiChanged, this, &TfrmArtico::FiltroPreferitiChange);
    // A filter change by the user first goes through the main window's CanClose.
    pnlFiltro->CanChange = [] { return frmMain->CanClose(); };

    // The category editor starts locked and is unlocked only by an insert.
    tabArticoli->open();
    setCategoriaEditable(false);

    MainDataSet = tabArticoli;
    // GridProc runs ApriTabella, and FormActivate sets it again at every activation.
    GridProc = [this] { ApriTabella(); };
}

TfrmArtico::~TfrmArtico() = default;

void TfrmArtico::buildWidgets()
{
    // The child controls use a non-bold copy of the window font.
    QFont plain = font();
    plain.setBold(false);
    // edit makes a DBEdit bound to a field of tabArticoli, named "edit" plus the field, with an
    // optional fixed width.
    const auto edit = [&](QWidget *parent, const QString &field, int width = 0) {
        auto *e = new ui::DBEdit(tabArticoli, field, parent);
        e->setObjectName(QStringLiteral("edit") + field);
        e->setFont(plain);
        if (width > 0)
            e->setFixedWidth(width);
        return e;
    };
    // readOnly makes a box read-only and paints its background in the window colour. Without
    // tabStop, the box takes focus only on a click, so Tab skips it.
    const auto readOnly = [](ui::DBEdit *e, bool tabStop) {
        e->setReadOnly(true);
        if (!tabStop)
            e->setFocusPolicy(Qt::ClickFocus);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e->setPalette(p);
        return e;
    };

    // The filter box lists qCatIngrF, while the category editor below lists qCatIngr.
    pnlFiltro = new TFiltroCategoria(QStringLiteral("Visualizza solo categoria"), dmGenerale->qCatIngrF, true, this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));

    // Data of the ingredient.
    pnlDati = new QGroupBox(QStringLiteral(" Dati dell'ingrediente "), this);
    pnlDati->setObjectName(QStringLiteral("pnlDati"));
    auto *dati = new QGridLayout(pnlDati);
    dati->setHorizontalSpacing(8);
    dati->setVerticalSpacing(6);
    cmbCATEGORIA = new ui::DBLookupCombo(tabArticoli, QStringLiteral("CATEGORIA"), dmGenerale->qCatIngr,
                                         QStringLiteral("CATEGORIA"), QStringLiteral("DESCRIZIONE"), pnlDati);
    editNOME = edit(pnlDati, QStringLiteral("NOME"));
    editNOME->setMaxLength(100);
    CheckOnExit(editNOME);
    // The search button takes no focus; its click moves the focus to the name before searching, as
    // F3 in the name box does.
    btnCerca = new QToolButton(pnlDati);
    btnCerca->setObjectName(QStringLiteral("btnCerca"));
    btnCerca->setToolTip(QStringLiteral("Cerca ingrediente [F3]"));
    btnCerca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnCerca->setFocusPolicy(Qt::NoFocus);
    cmbUM = new ui::DBLookupCombo(tabArticoli, QStringLiteral("UM"), dmGenerale->qUnitaMis, QStringLiteral("VALORE"),
                                  QStringLiteral("DESCRIZIONE"), pnlDati);
    cmbCAT_STATO = new ui::DBLookupCombo(tabArticoli, QStringLiteral("CAT_STATO"), dmGenerale->qCatStato,
                                         QStringLiteral("CATEGORIA"), QStringLiteral("DESCRIZIONE"), pnlDati);
    cbPREFERITO = new ui::DBCheckBox(tabArticoli, QStringLiteral("PREFERITO"), QStringLiteral("Preferito"), pnlDati);
    editPREZZO = edit(pnlDati, QStringLiteral("PREZZO"), 110);
    editPREZZO->setAlignment(Qt::AlignRight);
    for (QWidget *w : std::initializer_list<QWidget *>{cmbCATEGORIA, cmbUM, cmbCAT_STATO, cbPREFERITO})
        w->setFont(plain);

    const auto label = [](QGridLayout *grid, QWidget *parent, const QString &caption, QWidget *buddy, int row, int col) {
        auto *l = new QLabel(caption, parent);
        l->setBuddy(buddy);
        grid->addWidget(l, row, col, Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(editNOME, 1);
    nameRow->addWidget(btnCerca);
    label(dati, pnlDati, QStringLiteral("Categoria"), cmbCATEGORIA, 0, 0);
    dati->addWidget(cmbCATEGORIA, 0, 1, 1, 3);
    label(dati, pnlDati, QStringLiteral("Ingrediente"), editNOME, 1, 0);
    dati->addLayout(nameRow, 1, 1, 1, 3);
    label(dati, pnlDati, QStringLiteral("U.m."), cmbUM, 2, 0);
    dati->addWidget(cmbUM, 2, 1);
    label(dati, pnlDati, QStringLiteral("Categoria stati"), cmbCAT_STATO, 2, 2);
    dati->addWidget(cmbCAT_STATO, 2, 3);
    dati->addWidget(cbPREFERITO, 3, 1);
    label(dati, pnlDati, QStringLiteral("Prezzo unitario"), editPREZZO, 3, 2);
    dati->addWidget(editPREZZO, 3, 3, Qt::AlignLeft);
    dati->setColumnStretch(1, 1);
    dati->setColumnStretch(3, 1);

    // Stock totals.
    pnlMagazzino = new QGroupBox(QStringLiteral(" Magazzino "), this);
    pnlMagazzino->setObjectName(QStringLiteral("pnlMagazzino"));
    auto *mag = new QGridLayout(pnlMagazzino);
    mag->setVerticalSpacing(6);
    // The stock totals are read-only but keep their tab stop; the composition totals below lose
    // it.
    editCARICO = readOnly(edit(pnlMagazzino, QStringLiteral("CARICO"), 120), true);
    editSCARICO = readOnly(edit(pnlMagazzino, QStringLiteral("SCARICO"), 120), true);
    editSALDO = readOnly(edit(pnlMagazzino, QStringLiteral("SALDO"), 120), true);
    int row = 0;
    for (auto [caption, box] : {std::pair{QStringLiteral("Totale caricato"), editCARICO},
                                std::pair{QStringLiteral("Totale scaricato"), editSCARICO},
                                std::pair{QStringLiteral("Quantità disponibile"), editSALDO}}) {
        box->setAlignment(Qt::AlignRight);
        label(mag, pnlMagazzino, caption, box, row, 0);
        mag->addWidget(box, row++, 1);
    }

    // Composition: sugars + fats + (proteins + lactose = S.L.N.G.) + other solids = total solids,
    // + water = total.
    pnlTitolazione = new QGroupBox(QStringLiteral(" Titolazione "), this);
    pnlTitolazione->setObjectName(QStringLiteral("pnlTitolazione"));
    auto *tit = new QGridLayout(pnlTitolazione);
    tit->setHorizontalSpacing(6);
    const int w = 80;
    editZUCCHERI = edit(pnlTitolazione, QStringLiteral("ZUCCHERI"), w);
    editGRASSI = edit(pnlTitolazione, QStringLiteral("GRASSI"), w);
    pnlSLNG = new QGroupBox(QStringLiteral("S.L.N.G."), pnlTitolazione);
    pnlSLNG->setObjectName(QStringLiteral("pnlSLNG"));
    auto *slng = new QGridLayout(pnlSLNG);
    slng->setHorizontalSpacing(6);
    editPROTEINE = edit(pnlSLNG, QStringLiteral("PROTEINE"), w);
    editLATTOSIO = edit(pnlSLNG, QStringLiteral("LATTOSIO"), w);
    editSLNG = readOnly(edit(pnlSLNG, QStringLiteral("SLNG"), w), false);
    auto *slngCaption = new QLabel(QStringLiteral("Proteine+Lattosio= S.L.N.G."), pnlSLNG);
    slng->addWidget(slngCaption, 0, 0, 1, 5, Qt::AlignCenter);
    slng->addWidget(editPROTEINE, 1, 0);
    slng->addWidget(new QLabel(QStringLiteral("+"), pnlSLNG), 1, 1);
    slng->addWidget(editLATTOSIO, 1, 2);
    slng->addWidget(new QLabel(QStringLiteral("="), pnlSLNG), 1, 3);
    slng->addWidget(editSLNG, 1, 4);
    editALTRI_SOLIDI = edit(pnlTitolazione, QStringLiteral("ALTRI_SOLIDI"), w);
    editSECCO = readOnly(edit(pnlTitolazione, QStringLiteral("SECCO"), w), false);
    editACQUA = edit(pnlTitolazione, QStringLiteral("ACQUA"), w);
    editTOTALE = readOnly(edit(pnlTitolazione, QStringLiteral("TOTALE"), w), false);
    for (ui::DBEdit *e : {editZUCCHERI, editGRASSI, editPROTEINE, editLATTOSIO, editSLNG, editALTRI_SOLIDI, editSECCO,
                          editACQUA, editTOTALE})
        e->setAlignment(Qt::AlignRight);
    // put adds a caption in row 0 and its box in row 1 of the next column, and sign adds a symbol
    // in row 1. With the S.L.N.G. group spanning both rows of one column, the line takes columns 0
    // to 12, and column 13 takes the spare width.
    int col = 0;
    const auto put = [&](const QString &caption, QWidget *box) {
        if (!caption.isEmpty())
            tit->addWidget(new QLabel(caption, pnlTitolazione), 0, col, Qt::AlignCenter);
        tit->addWidget(box, 1, col++, Qt::AlignCenter);
    };
    const auto sign = [&](const QString &s) {
        auto *l = new QLabel(s, pnlTitolazione);
        tit->addWidget(l, 1, col++, Qt::AlignCenter);
    };
    put(QStringLiteral("Zuccheri"), editZUCCHERI);
    sign(QStringLiteral("+"));
    put(QStringLiteral("Grassi"), editGRASSI);
    sign(QStringLiteral("+"));
    tit->addWidget(pnlSLNG, 0, col++, 2, 1);
    sign(QStringLiteral("+"));
    put(QStringLiteral("Altri solidi"), editALTRI_SOLIDI);
    sign(QStringLiteral("="));
    put(QStringLiteral("Tot. secco"), editSECCO);
    sign(QStringLiteral("+"));
    put(QStringLiteral("Acqua"), editACQUA);
    sign(QStringLiteral("="));
    put(QStringLiteral("Tot.(100%)"), editTOTALE);
    tit->setColumnStretch(col, 1);

    // History.
    grdStorico = new ui::DataGrid(qStorico, this);
    grdStorico->setObjectName(QStringLiteral("grdStorico"));
    grdStorico->setColumns({{QStringLiteral("DATA"), QStringLiteral("Data"), 95},
                            {QStringLiteral("GENERE_DESC"), QStringLiteral("Genere"), 85},
                            {QStringLiteral("RIFERIMENTO"), QStringLiteral("Riferimento"), RiferimentoWide},
                            {QStringLiteral("CARICO"), QStringLiteral("Carico"), 85},
                            {QStringLiteral("SCARICO"), QStringLiteral("Scarico"), 85},
                            {QStringLiteral("SALDO"), QStringLiteral("Giacenza"), 85},
                            {QStringLiteral("INIZIO_UTILIZZO"), QStringLiteral("Inizio utilizzo"), 104},
                            {QStringLiteral("FINE_UTILIZZO"), QStringLiteral("Fine utilizzo"), 104}});
    grdStorico->setReadOnly(true);
    grdStorico->setSortingAllowed(false);
    grdStorico->setFont(plain);
    // The date columns start hidden, matching the history statement, which selects only null dates
    // until the check box asks for the real ones.
    grdStorico->setColumnVisible(QStringLiteral("INIZIO_UTILIZZO"), false);
    grdStorico->setColumnVisible(QStringLiteral("FINE_UTILIZZO"), false);
    grdStorico->setCellStyle([this](int record, const QString &) {
        ui::DataSetModel::CellStyle style;
        if (!tabArticoli->active() || tabArticoli->isEmpty() ||
            tabArticoli->fieldByName(QStringLiteral("CATEGORIA")).asString() == QLatin1String("00"))
            return style;   // water has no stock to watch
        // The colour follows the row's balance, whichever way it was computed: exactly zero gives
        // yellow, below zero red, and an empty balance no colour.
        const QVariant v = qStorico->valueAt(record, qStorico->fieldByName(QStringLiteral("SALDO")).index());
        if (v.isNull())
            return style;
        const db::Decimal saldo = ui::gridDecimal(v);
        if (saldo.isZero())
            style.background = Giallo;
        else if (saldo < db::Decimal())
            style.background = Rosso;
        return style;
    });
    cbNegativi = new QCheckBox(QStringLiteral("Giacenza < 0"), this);
    cbNegativi->setObjectName(QStringLiteral("cbNegativi"));
    cbDateUtilizzo = new QCheckBox(QStringLiteral("Mostra date utilizzo"), this);
    cbDateUtilizzo->setObjectName(QStringLiteral("cbDateUtilizzo"));

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(pnlDati, 3);
    top->addWidget(pnlMagazzino, 1);
    auto *checks = new QHBoxLayout;
    checks->addWidget(cbNegativi);
    checks->addSpacing(24);
    checks->addWidget(cbDateUtilizzo);
    checks->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(8);
    layout->addWidget(pnlFiltro);
    layout->addLayout(top);
    layout->addWidget(pnlTitolazione);
    layout->addWidget(grdStorico, 1);
    layout->addLayout(checks);

    connect(btnCerca, &QToolButton::clicked, this, [this] {
        editNOME->setFocus(Qt::OtherFocusReason);
        Cerca();
    });
    connect(cbNegativi, &QCheckBox::toggled, this, [this] { cbNegativiClick(); });
    connect(cbDateUtilizzo, &QCheckBox::toggled, this, [this] { cbDateUtilizzoClick(); });
    connect(grdStorico->view(), &QAbstractItemView::doubleClicked, this, [this] { grdStoricoDblClick(); });
}

// 0 when the list is closed or empty; the history then reads the rows of id 0.
qint64 TfrmArtico::currentId() const
{
    if (!tabArticoli->active() || tabArticoli->isEmpty())
        return 0;
    return tabArticoli->fieldByName(QStringLiteral("ID")).asInteger();
}

void TfrmArtico::setCategoriaEditable(bool editable)
{
    // cmbCATEGORIA is null until buildWidgets has made it.
    if (cmbCATEGORIA)
        cmbCATEGORIA->setEnabled(editable);
}

// --- activation and keys ---------------------------------------------------------------------------

void TfrmArtico::FormActivate()
{
    // At each activation the shared filters are put back too, and a value that differs reaches a
    // new select line through the filter signals.
    GridProc = [this] { ApriTabella(); };
    ui::userAction([this] {
        pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
        pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
        // Another window can leave an ingredient to show in ArticoloDaMostrare. The list is read
        // again with its display suspended, so no scroll reads the history; the request is
        // cleared, and the history is read once at the end.
        if (frmMain->ArticoloDaMostrare != 0) {
            const qint64 id = frmMain->ArticoloDaMostrare;
            {
                tabArticoli->disableControls();
                // The guard turns the display back on even when the close, open or locate throws.
                auto resume = qScopeGuard([this] { tabArticoli->enableControls(); });
                tabArticoli->close();
                tabArticoli->open();
                tabArticoli->locate(QStringLiteral("ID"), id);   // not listed: the first one stays
                frmMain->ArticoloDaMostrare = 0;
            }
            CaricaStorico();
        }
    });
    TfrmMDIChild::FormActivate();
}

bool TfrmArtico::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // F3 searches only from the name box, and only with no modifier held.
    if (event->key() == Qt::Key_F3 && mods == Qt::NoModifier && target == editNOME) {
        Cerca();
        return true;
    }
    // The history pages on its own while it has the focus.
    if ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) && mods == Qt::NoModifier &&
        (target == grdStorico || grdStorico->isAncestorOf(target)))
        return false;
    return TfrmMDIChild::FormKeyDown(target, event);
}

// --- filters -------------------------------------------------------------------------------------------

void TfrmArtico::FiltroCategoriaChange(const QString &code)
{
    // The value is stored in the main window first, for the other windows and the next activation,
    // and then the list's category line is replaced.
    frmMain->FiltroCategoriaIngredienti = code;
    ui::userAction([&] { tabArticoli->setSelectLine(LineCategoria, CategoriaLine(code)); });
}

void TfrmArtico::FiltroPreferitiChange(bool on)
{
    // The same path as the category filter, for the preferred line.
    frmMain->UsaIngredientiPreferiti = on;
    ui::userAction([&] { tabArticoli->setSelectLine(LinePreferiti, PreferitiLine(on)); });
}

// --- record rules ----------------------------------------------------------------------------------------

void TfrmArtico::tabArticoliNewRecord(db::DataSet &ds)
{
    // GetNewKey fills ID, with ARTICOLI as its name; a new ingredient starts marked preferred.
    dmGenerale->GetNewKey(ds, QStringLiteral("ID"), QStringLiteral("ARTICOLI"));
    ds.fieldByName(QStringLiteral("PREFERITO")).setValue(1);
}

void TfrmArtico::tabArticoliBeforePost(db::DataSet &ds)
{
    // Each refusal puts the focus on the control to correct, shows the message and aborts the
    // post.
    const auto refuse = [](QWidget *focus, const QString &message) {
        focus->setFocus(Qt::OtherFocusReason);
        ui::prompter().info(message);
        db::abort();
    };
    if (ds.fieldByName(QStringLiteral("CATEGORIA")).asString().isEmpty())
        refuse(cmbCATEGORIA, QStringLiteral("Inserire la categoria della ricetta prima di continuare!"));
    // ControllaNomeArticolo answers with an empty text when the name is accepted, otherwise with
    // the message to show; the record's ID goes along with the name.
    const QString rifiuto = dmGenerale->ControllaNomeArticolo(ds.fieldByName(QStringLiteral("NOME")).asString(),
                                                              ds.fieldByName(QStringLiteral("ID")).value());
    if (!rifiuto.isEmpty())
        refuse(editNOME, rifiuto);
}

void TfrmArtico::tabArticoliAfterPost(db::DataSet &)
{
    setCategoriaEditable(false);
    // The post may have changed PREFERITO, so the preferred count in the filter box is read again.
    pnlFiltro->refreshPreferitiCaption();
}

void TfrmArtico::tabArticoliBeforeDelete(db::DataSet &ds) { ingredienti::BeforeDelete(ds); }

void TfrmArtico::tabArticoliSolidoChange(db::Field &f) { ingredienti::ComposizioneChange(f.dataSet()); }

void TfrmArtico::tabArticoliACQUAChange(db::Field &f) { dmGenerale->CalcolaTotali(f.dataSet()); }

// --- commands --------------------------------------------------------------------------------------------

void TfrmArtico::Cerca()
{
    ui::userAction([this] {
        {
            tabArticoli->disableControls();
            auto resume = qScopeGuard([this] { tabArticoli->enableControls(); });
            // The search moves the list with its display suspended, so the history is read once
            // afterwards rather than at every move; the guard resumes the display even when the
            // search throws.
            dmGenerale->ListaIngredienti(*tabArticoli, pnlFiltro->preferiti());
        }
        CaricaStorico();
    });
}

void TfrmArtico::ApriTabella()
{
    // Pending changes are settled first; a refusal leaves the card as it is.
    if (!frmMain->CanClose())
        return;
    // The current id is left in ArticoloDaMostrare before the table window is opened.
    frmMain->ArticoloDaMostrare = currentId();
    frmMain->Tabellaingredienti1Click();
}

void TfrmArtico::CaricaStorico(bool force)
{
    const qint64 id = currentId();
    // Without force, the same id with the history already open reads nothing. The mode switches
    // pass force, since the id is then unchanged.
    if (!force && id == storicoId_ && qStorico->active())
        return;
    storicoId_ = id;
    qStorico->close();
    qStorico->setParam(QStringLiteral("ID"), id);
    qStorico->open();
    qStorico->last();
}

void TfrmArtico::cbNegativiClick()
{
    ui::userAction([this] {
        // The statement is closed before its negative line is swapped, then read again by force,
        // since the ingredient is the same.
        qStorico->close();
        qStorico->setSelectLine(LineNegativi, NegativiLine(cbNegativi->isChecked()));
        CaricaStorico(true);
    });
}

void TfrmArtico::cbDateUtilizzoClick()
{
    const bool on = cbDateUtilizzo->isChecked();
    // The Riferimento column narrows as the date columns appear and widens as they go, by the 208
    // those two take.
    const int riferimento = grdStorico->columnOf(QStringLiteral("RIFERIMENTO"));
    if (!on) {
        grdStorico->setColumnVisible(QStringLiteral("INIZIO_UTILIZZO"), false);
        grdStorico->setColumnVisible(QStringLiteral("FINE_UTILIZZO"), false);
        grdStorico->view()->setColumnWidth(riferimento, RiferimentoWide);
    } else {
        grdStorico->view()->setColumnWidth(riferimento, RiferimentoNarrow);
        grdStorico->setColumnVisible(QStringLiteral("INIZIO_UTILIZZO"), true);
        grdStorico->setColumnVisible(QStringLiteral("FINE_UTILIZZO"), true);
    }
    ui::userAction([&] {
        // The history row under the cursor is noted by ID_RIGA and sought again after the reread;
        // with an empty history nothing is sought.
        const QVariant riga = qStorico->active() && !qStorico->isEmpty()
                                  ? qStorico->fieldByName(QStringLiteral("ID_RIGA")).value()
                                  : QVariant();
        // Without the dates the history is simply read again; with them every load asks the
        // database for its dates, which takes a while on a long history.
        std::optional<TfrmWait::Scope> wait;
        // The wait scope lives to the end of the action, and only in the slower date mode.
        if (on)
            wait.emplace();
        qStorico->close();
        // Both date lines change together: the columns, and the join that fills them.
        qStorico->setSelectLine(LineDateColonne, DateColonneLine(on));
        qStorico->setSelectLine(LineDateJoin, DateJoinLine(on));
        CaricaStorico(true);
        if (!riga.isNull())
            qStorico->locate(QStringLiteral("ID_RIGA"), riga);
    });
}

void TfrmArtico::grdStoricoDblClick()
{
    if (!qStorico->active() || qStorico->isEmpty())
        return;
    // The document id and kind are left in the main window, and then the action for that kind
    // opens the document: C a load, P a production, S another use. Any other kind does nothing.
    frmMain->DocDaMostrare = qStorico->fieldByName(QStringLiteral("ID")).asInteger();
    const QString genere = qStorico->fieldByName(QStringLiteral("GENERE")).asString();
    frmMain->GenereDaMostrare = genere;
    if (genere == QLatin1String("C"))
        frmMain->Caricomagazzino1->trigger();
    else if (genere == QLatin1String("P"))
        frmMain->Produzione1->trigger();
    else if (genere == QLatin1String("S"))
        frmMain->Altriusi1->trigger();
}
