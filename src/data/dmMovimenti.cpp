// The movement rules of the data module: the shared documents (tabDoc) and rows (tabRighe) of loads,
// production runs and other uses, their checks and row rules, the recipe explosion of a production
// run with the link between its two quantities, and the availability figure of a row being edited.
#include "dmGenerale.h"

#include "Esplosione.h"
#include "ValoriMovimenti.h"
#include "frmListaDlg.h"
#include "ui/Prompter.h"

#include <QScopeGuard>

// Every caller shares one TValoriMovimenti, built on the first call. Here it gives new documents
// their kind and date, remembers the last date typed, and decides whether ingredient lookups keep
// to favourites.
TValoriMovimenti &ValoriMovimenti()
{
    static TValoriMovimenti values;
    return values;
}

namespace {

// Only these columns are written back. The joined supplier name and the computed price of tabDoc's
// query are read but never stored.
const QStringList DocColumns{"ID",           "GENERE",   "DATA",         "ANNO",  "NUMERO", "TIPO",
                             "ANAGR_ID",     "ART_ID_BASE", "QUANTITA", "ART_ID_GUSTO", "QTA_PF"};
// The article's name, unit, categories and qta_dispo come from joins in tabRighe's query, so they
// stay out of every write.
const QStringList RowColumns{"ID", "DOC_ID", "ART_ID", "QUANTITA", "QTA_USO", "QTA_SCARTO", "STATO", "TIPO_USO"};

// Insert, update (by OLD_ID) and delete (by OLD_ID) of a table's columns.
void tableStatements(db::DataSet &ds, const QString &table, const QStringList &columns)
{
    // For table righe and columns {"ID", "DOC_ID"} this builds "INSERT INTO righe (ID, DOC_ID)
    // VALUES (:ID, :DOC_ID)" and "UPDATE righe SET ID = :ID, DOC_ID = :DOC_ID WHERE id = :OLD_ID".
    // The key is among the set columns, so a record is found by its old key even when ID changes.
    QStringList params, sets;
    for (const QString &c : columns) {
        params << QLatin1Char(':') + c;
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    ds.InsertSQL = {QStringLiteral("INSERT INTO %1 (%2)").arg(table, columns.join(QStringLiteral(", "))),
                    QStringLiteral("VALUES (%1)").arg(params.join(QStringLiteral(", ")))};
    ds.ModifySQL = {QStringLiteral("UPDATE %1 SET %2").arg(table, sets.join(QStringLiteral(", "))),
                    QStringLiteral(" WHERE id = :OLD_ID")};
    ds.DeleteSQL = {QStringLiteral("DELETE FROM %1 WHERE id = :OLD_ID").arg(table)};
    ds.setKeyFields({QStringLiteral("ID")});
}

// A null and a zero count alike, so an unset key such as ANAGR_ID or ART_ID, or an unset quantity,
// is empty either way.
bool isZero(const db::Field &f) { return f.isNull() || f.asDecimal().isZero(); }

} // namespace

void TdmGenerale::createMovementDataSets()
{
    // Every insert, edit and delete of either dataset is reported to AfterChange with the dataset
    // that changed.
    auto changed = [this](db::DataSet &ds) { AfterChange(&ds); };

    tabDoc = CreateDataSet(QStringLiteral("tabDoc"), this);
    // The price column totals article price times row quantity only for documents of kind 'P'. For
    // any other kind the subquery matches no rows and gives null.
    const QStringList head{QStringLiteral("SELECT d.*,"),
                           QStringLiteral("       (SELECT a.ragione anagr_id_desc FROM anagrafica a WHERE a.id = d.anagr_id),"),
                           QStringLiteral("       (SELECT CAST (SUM (a.prezzo*r.quantita) AS NUMERIC(9,2)) prezzo"),
                           QStringLiteral("          FROM articoli a, righe r"),
                           QStringLiteral("         WHERE d.genere = 'P'"),
                           QStringLiteral("           AND r.doc_id = d.id"),
                           QStringLiteral("           AND a.id = r.art_id)"),
                           QStringLiteral("  FROM documenti d")};
    tabDoc->SelectSQL = head + QStringList{QStringLiteral(" WHERE genere = genere"), QStringLiteral("   AND data = data"),
                                           QStringLiteral(" ORDER BY d.data, d.id")};
    // A refreshed record carries the same supplier name and price as a read one, because both
    // queries share the same head.
    tabDoc->RefreshSQL = head + QStringList{QStringLiteral(" WHERE d.id = :id")};
    tableStatements(*tabDoc, QStringLiteral("documenti"), DocColumns);
    tabDoc->BeforeInsert = [this](db::DataSet &ds) {
        // A new document comes after the last one; a failure to move is no reason to refuse it.
        try {
            ds.last();
        } catch (const db::DbError &) {
        }
    };
    tabDoc->OnNewRecord = [this](db::DataSet &ds) { tabDocNewRecord(ds); };
    tabDoc->BeforePost = [this](db::DataSet &ds) { tabDocBeforePost(ds); };
    tabDoc->AfterInsert = changed;
    tabDoc->AfterEdit = changed;
    tabDoc->AfterDelete = changed;
    // A row being typed is posted before the document changes (a row without an ingredient just
    // goes); a refused one keeps the document where it is.
    tabDoc->BeforeScroll = [this](db::DataSet &) {
        if (tabRighe && tabRighe->isEditing()) {
            try {
                tabRighe->post();
            } catch (const db::Abort &) {
                // A row with no ingredient has already been cancelled or removed by its BeforePost
                // before the abort, so it is no longer in edit and the move goes on. A row refused
                // while still in edit passes the abort on and stops the move.
                if (tabRighe->isEditing())
                    throw;
            }
        }
    };
    tabDoc->AfterScroll = [this](db::DataSet &ds) {
        // While controls are disabled the rows are not reread on each move.
        if (!ds.controlsDisabled())
            RileggiRighe();
    };
    // A new document given up: the rows are those of the document now current.
    tabDoc->AfterCancel = [this](db::DataSet &) { RileggiRighe(); };
    for (const char *name : {"QUANTITA", "QTA_PF", "PREZZO"}) {
        db::Field &f = tabDoc->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("#,##0.00");
        f.editFormat = QStringLiteral("0.00");
    }
    // A valid date typed here becomes the default date of the next new document (see
    // tabDocNewRecord).
    tabDoc->declareField(QStringLiteral("DATA"), db::FieldType::Date).OnValidate = [](db::Field &f) {
        if (!f.isNull())
            ValoriMovimenti().UltimaDataDoc = f.asDate();
    };
    db::Field &supplier = tabDoc->declareField(QStringLiteral("ANAGR_ID_DESC"), db::FieldType::String);
    supplier.origin = QStringLiteral("ANAGRAFICA.RAGIONE");
    supplier.lookup = {QStringLiteral("ID"), QStringLiteral("RAGIONE"), QStringLiteral("ANAGR_ID"), QStringLiteral("RAGIONE")};
    // A supplier name the lookup does not accept refuses the edit. ApriNuovoFornitore is handed to
    // the lookup as its command for adding a new record from the list.
    supplier.OnValidate = [this](db::Field &f) {
        if (!ListaDlg().CheckLookUpDesc(f, QString(), ApriNuovoFornitore))
            db::abort();
    };
    // Changing the product or the run quantity rebuilds the final weight and the rows of the run.
    tabDoc->declareField(QStringLiteral("ART_ID_BASE"), db::FieldType::Integer).OnChange = [this](db::Field &) {
        Esplosione();
    };
    tabDoc->declareField(QStringLiteral("QUANTITA"), db::FieldType::Decimal).OnChange = [this](db::Field &) {
        Esplosione();
    };
    db::Field &finalWeight = tabDoc->declareField(QStringLiteral("QTA_PF"), db::FieldType::Decimal);
    // The final weight is checked against the recipe before it is taken; once changed, it drives
    // the run quantity back through DaPesoFinale.
    finalWeight.OnValidate = [this](db::Field &f) { ControllaPesoFinale(f); };
    finalWeight.OnChange = [this](db::Field &) { DaPesoFinale(); };

    tabRighe = CreateDataSet(QStringLiteral("tabRighe"), this);
    // The third line of this query is the one RileggiRighe rewrites with the document's key, so
    // the lines must stay in this order.
    tabRighe->SelectSQL = {QStringLiteral("SELECT r.id, r.doc_id, r.art_id, r.quantita, r.qta_uso, r.qta_scarto, r.stato, "
                                          "r.tipo_uso, a.nome art_id_desc, a.um, a.categoria, a.cat_stato, d.qta_dispo"),
                           QStringLiteral("  FROM righe r JOIN articoli a ON a.id = r.art_id"
                                          " LEFT JOIN disponibilita d ON d.art_id = r.art_id"),
                           QStringLiteral(" WHERE r.doc_id = 0"),
                           QStringLiteral(" ORDER BY r.id + 0")};
    // The rows are read from the document's key and look up their article's availability (every
    // article has exactly one): as an inner join the optimizer started from the articles and walked
    // every row of each, 2 ms a row refreshed and 8 ms a document read on ten years of movements.
    // The sort comes after the read, not from walking the whole key index in order.
    tabRighe->RefreshSQL = {tabRighe->SelectSQL[0], tabRighe->SelectSQL[1], QStringLiteral(" WHERE r.id = :id")};
    tableStatements(*tabRighe, QStringLiteral("righe"), RowColumns);
    tabRighe->BeforeInsert = [this](db::DataSet &) {
        // A row belongs to a stored document: posting it first applies its checks.
        if (tabDoc->isEditing())
            tabDoc->post();
        // Without a stored current document the new row is refused, so no row is written without a
        // document.
        if (!tabDoc->active() || tabDoc->isEmpty())
            db::abort();
    };
    tabRighe->OnNewRecord = [this](db::DataSet &ds) {
        // The row takes the current document's key, and its quantities start at zero rather than
        // null.
        ds.fieldByName(QStringLiteral("DOC_ID")).setValue(tabDoc->fieldByName(QStringLiteral("ID")).value());
        ds.fieldByName(QStringLiteral("QTA_SCARTO")).setValue(QVariant::fromValue(db::Decimal()));
        ds.fieldByName(QStringLiteral("QUANTITA")).setValue(QVariant::fromValue(db::Decimal()));
        GetNewKey(ds, QStringLiteral("ID"), QStringLiteral("RIGHE"));
    };
    tabRighe->BeforePost = [](db::DataSet &ds) {
        // A row left without an ingredient disappears: dropped when new, deleted when stored.
        if (isZero(ds.fieldByName(QStringLiteral("ART_ID")))) {
            if (ds.state() == db::DataSetState::Insert)
                ds.cancel();
            else
                ds.remove();
            // The abort stops the post itself, since the row has already gone by cancel or remove.
            db::abort();
        }
    };
    tabRighe->AfterInsert = changed;
    tabRighe->AfterEdit = changed;
    tabRighe->AfterDelete = changed;
    for (const char *name : {"QUANTITA", "QTA_USO", "QTA_SCARTO", "QTA_DISPO"}) {
        db::Field &f = tabRighe->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("#,##0.00");
        f.editFormat = QStringLiteral("0.00");
    }
    for (const char *name : {"QTA_USO", "QTA_SCARTO"})
        tabRighe->declareField(QString::fromLatin1(name), db::FieldType::Decimal).OnChange = [this](db::Field &) {
            QuantitaRiga();
        };
    tabRighe->declareField(QStringLiteral("QUANTITA"), db::FieldType::Decimal).OnChange = [this](db::Field &) {
        DisponibilitaRiga();
    };
    tabRighe->declareField(QStringLiteral("ART_ID"), db::FieldType::Integer).OnChange = [this](db::Field &) {
        DisponibilitaRiga();
    };
    db::Field &ingredient = tabRighe->declareField(QStringLiteral("ART_ID_DESC"), db::FieldType::String);
    ingredient.origin = QStringLiteral("ARTICOLI.NOME");
    ingredient.lookup = {QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("ART_ID"), QStringLiteral("NOME")};
    ingredient.OnValidate = [](db::Field &f) {
        // Only articles whose category is of type 'I' are accepted; with UsaIngredientiPreferiti
        // set, only favourite ones.
        QString filter = QStringLiteral("categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')");
        if (ValoriMovimenti().UsaIngredientiPreferiti)
            filter += QStringLiteral(" AND preferito = 1");
        if (!ListaDlg().CheckLookUpDesc(f, filter))
            db::abort();
    };
}

void TdmGenerale::RileggiRighe()
{
    if (!tabRighe)
        return;
    const QString id = tabDoc && tabDoc->active() && !tabDoc->isEmpty()
                           ? tabDoc->fieldByName(QStringLiteral("ID")).asString()
                           : QString();
    // The document's key follows a zero: a document without a key reads no rows.
    const QString line = QStringLiteral(" WHERE r.doc_id = 0") + id;
    // When the same document's rows are already open they are not read again, so repeated calls
    // cost nothing.
    if (tabRighe->active() && tabRighe->SelectSQL.value(2) == line)
        return;
    tabRighe->close();
    tabRighe->SelectSQL[2] = line;
    tabRighe->open();
}

void TdmGenerale::tabDocNewRecord(db::DataSet &ds)
{
    const TValoriMovimenti &values = ValoriMovimenti();
    ds.fieldByName(QStringLiteral("GENERE")).setValue(values.MovementKind);
    // A new document takes the kind set in the shared values and the last date typed, or today
    // when no valid date has been typed yet.
    ds.fieldByName(QStringLiteral("DATA")).setValue(values.UltimaDataDoc.isValid() ? values.UltimaDataDoc
                                                                                  : QDate::currentDate());
    GetNewKey(ds, QStringLiteral("ID"), QStringLiteral("DOCUMENTI"));
}

void TdmGenerale::tabDocBeforePost(db::DataSet &ds)
{
    // Each entry names the document kind it applies to and the field that must be filled. It also
    // holds the message shown, the column caption sent with documentoRifiutato, and whether the
    // field is a number that zero leaves empty.
    struct Check {
        const char *genere;
        const char *field;
        const char *message;
        const char *column;
        bool numeric;
    };
    static const Check checks[] = {
        {"C", "DATA", "Inserire la data di carico prima di continuare!", "Data arrivo", false},
        {"C", "NUMERO", "Inserire il numero documento prima di continuare!", "Num. doc.", false},
        {"C", "TIPO", "Inserire il tipo documento prima di continuare!", "Tipo doc.", false},
        {"C", "ANAGR_ID", "Inserire il fornitore prima di continuare!", "Fornitore", true},
        {"P", "DATA", "Inserire la data di produzione prima di continuare!", "Data", false},
        {"P", "ART_ID_BASE", "Inserire il prodotto prima di continuare!", "Prodotto", true},
        {"P", "QUANTITA", "Inserire la quantità da produrre prima di continuare!", "Calcolo su acqua/latte", true},
        {"S", "DATA", "Inserire la data d'uso diverso prima di continuare!", "Data uso", false},
    };
    const QString genere = ds.fieldByName(QStringLiteral("GENERE")).asString();
    // Only the first empty field is reported. A 'C' document with a date but no number shows the
    // number message, emits "Num. doc." and aborts the post before TIPO or ANAGR_ID are looked at.
    // A kind with no entries passes unchecked.
    for (const Check &c : checks) {
        if (genere != QLatin1String(c.genere))
            continue;
        const db::Field &f = ds.fieldByName(QString::fromLatin1(c.field));
        // Numeric fields count zero as empty, for example a supplier key of 0. Text fields count
        // as empty only when null or blank.
        const bool empty = c.numeric ? isZero(f) : (f.isNull() || f.asString().trimmed().isEmpty());
        if (!empty)
            continue;
        ui::prompter().info(QString::fromUtf8(c.message));
        emit documentoRifiutato(QString::fromUtf8(c.column));
        db::abort();
    }
}

// --- the production run's explosion ------------------------------------------------------------

db::Decimal TdmGenerale::FattorePesoFinale(qint64 recipe)
{
    // The query is closed when the function returns, after the value has been read.
    auto close = qScopeGuard([this] { qGenerica->close(); });
    db::DataSet &q = Generica(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = ") + QString::number(recipe));
    // The factor is the recipe's qta_pf read as an integer. A missing recipe or a null value gives
    // zero, which ControllaPesoFinale and DaPesoFinale treat as no final weight.
    return q.isEmpty() || q.fields()[0]->isNull() ? db::Decimal() : db::Decimal(int(q.fields()[0]->asInteger()));
}

void TdmGenerale::Esplosione()
{
    // The flag is set while this method writes QTA_PF. That write's OnChange reaches DaPesoFinale,
    // which returns, and any re-entry here returns too.
    if (guardAvanti_)
        return;
    db::DataSet &doc = *tabDoc;
    const db::Field &base = doc.fieldByName(QStringLiteral("ART_ID_BASE"));
    const db::Field &quantity = doc.fieldByName(QStringLiteral("QUANTITA"));
    const bool product = !isZero(base) && !isZero(quantity);
    {
        guardAvanti_ = true;
        auto off = qScopeGuard([this] { guardAvanti_ = false; });
        // When DaPesoFinale is setting QUANTITA from the final weight, that weight is the source
        // and is left as typed; only the rows are rebuilt.
        if (!guardIndietro_) {
            db::Decimal finalWeight;
            // The final weight is the run quantity times the recipe factor per thousand: quantity
            // 50 with factor 1200 gives 50 * 1200 / 1000 = 60. With no product it stays zero.
            if (product)
                finalWeight = quantity.asDecimal() * FattorePesoFinale(base.asInteger()) / db::Decimal(1000);
            db::Field &qtaPf = doc.fieldByName(QStringLiteral("QTA_PF"));
            // The weight is written only when it differs, so an unchanged weight does not put the
            // document in edit.
            if (qtaPf.isNull() || qtaPf.asDecimal() != finalWeight) {
                if (!doc.isEditing())
                    doc.edit();
                qtaPf.setValue(QVariant::fromValue(finalWeight));
            }
        }
    }

    // The old rows go, the recipe's components come: one row per component, in their order.
    const QString id = doc.fieldByName(QStringLiteral("ID")).asString();
    // The delete goes straight through ta1, then the rows are reopened so the deleted ones no
    // longer show.
    db::exec(ta1, QStringLiteral("DELETE FROM righe WHERE doc_id = ") + id);
    tabRighe->close();
    tabRighe->open();
    // Without a product or quantity no component is read, so the run is left with no rows.
    const QList<movimenti::Componente> components =
        product ? movimenti::ComponentiRicetta(ta1, base.asInteger()) : QList<movimenti::Componente>();
    // While the rows are written the availability is left to the database (read with the rows).
    esplosioneInCorso_ = true;
    try {
        for (const movimenti::RigaEsplosa &r : movimenti::RigheEsplosione(components, quantity.asDecimal())) {
            // Appending first posts the document if it is still in edit (tabRighe's BeforeInsert),
            // so the document's checks can abandon the loop here. Setting QTA_USO and QTA_SCARTO
            // fills QUANTITA through QuantitaRiga.
            tabRighe->append();
            tabRighe->fieldByName(QStringLiteral("ART_ID")).setValue(r.ingredient);
            tabRighe->fieldByName(QStringLiteral("QTA_USO")).setValue(QVariant::fromValue(r.use));
            tabRighe->fieldByName(QStringLiteral("QTA_SCARTO")).setValue(QVariant::fromValue(r.waste));
            tabRighe->post();
        }
    } catch (...) {
        // Abandoned (a refused document check, a database error): the row being written goes, and
        // the next change of product or quantity computes again.
        esplosioneInCorso_ = false;
        tabRighe->cancel();
        tabRighe->close();
        tabRighe->open();
        throw;
    }
    esplosioneInCorso_ = false;
    // The document as stored (posted when still in edit, its cost re-read), then its rows as the
    // database gives them, with their availability. A run still without product or quantity stays
    // in edit: posting it now would only ask for what the user is about to type.
    tabRighe->close();
    try {
        if (product) {
            if (doc.isEditing())
                doc.post();
            doc.refreshRecord();
        }
    } catch (...) {
        tabRighe->open();
        throw;
    }
    tabRighe->open();
}

void TdmGenerale::ControllaPesoFinale(db::Field &f)
{
    // A value being written by Esplosione passes, as does an empty one or one entered before a
    // product is chosen.
    if (guardAvanti_ || isZero(f))
        return;
    const db::Field &base = tabDoc->fieldByName(QStringLiteral("ART_ID_BASE"));
    if (isZero(base))
        return;
    // With a zero factor a final weight cannot be turned back into a run quantity, so the value is
    // refused.
    if (FattorePesoFinale(base.asInteger()).isZero()) {
        ui::prompter().info(QStringLiteral("La ricetta non ha un peso finale: normalizzarla o salvarla nella finestra "
                                           "delle ricette prima di calcolare su peso finale!"));
        db::abort();
    }
}

void TdmGenerale::DaPesoFinale()
{
    // This is reached from QTA_PF's OnChange; the write that Esplosione makes to QTA_PF returns
    // here.
    if (guardAvanti_)
        return;
    db::DataSet &doc = *tabDoc;
    const db::Field &base = doc.fieldByName(QStringLiteral("ART_ID_BASE"));
    db::Decimal quantity;
    if (!isZero(base)) {
        const db::Decimal factor = FattorePesoFinale(base.asInteger());
        // This is the inverse of Esplosione: final weight 60 with factor 1200 gives 60 * 1000 /
        // 1200 = 50. No product or a zero factor leaves the quantity at zero.
        if (!factor.isZero())
            quantity = doc.fieldByName(QStringLiteral("QTA_PF")).asDecimal() * db::Decimal(1000) / factor;
    }
    db::Field &runQuantity = doc.fieldByName(QStringLiteral("QUANTITA"));
    // An unchanged quantity is not written, so there is no edit and no new explosion.
    if (!runQuantity.isNull() && runQuantity.asDecimal() == quantity)
        return;
    // The flag is held while QUANTITA is set. That write's OnChange runs Esplosione, which then
    // keeps the typed final weight and rebuilds only the rows.
    guardIndietro_ = true;
    auto off = qScopeGuard([this] { guardIndietro_ = false; });
    if (!doc.isEditing())
        doc.edit();
    runQuantity.setValue(QVariant::fromValue(quantity));
}

// --- rows ----------------------------------------------------------------------------------------

void TdmGenerale::QuantitaRiga()
{
    db::DataSet &row = *tabRighe;
    const db::Field &use = row.fieldByName(QStringLiteral("QTA_USO"));
    const db::Field &waste = row.fieldByName(QStringLiteral("QTA_SCARTO"));
    // Null use or waste counts as zero before QuantitaMossa combines them.
    const db::Decimal sum = movimenti::QuantitaMossa(use.isNull() ? db::Decimal() : use.asDecimal(),
                                                     waste.isNull() ? db::Decimal() : waste.asDecimal());
    db::Field &quantity = row.fieldByName(QStringLiteral("QUANTITA"));
    // The quantity is written only when it differs; the write then runs DisponibilitaRiga through
    // QUANTITA's OnChange.
    if (quantity.isNull() || quantity.asDecimal() != sum)
        quantity.setValue(QVariant::fromValue(sum));
}

void TdmGenerale::DisponibilitaRiga()
{
    db::DataSet &row = *tabRighe;
    const db::Field &article = row.fieldByName(QStringLiteral("ART_ID"));
    db::Field &um = row.fieldByName(QStringLiteral("UM"));
    db::Field &stateCategory = row.fieldByName(QStringLiteral("CAT_STATO"));
    db::Field &available = row.fieldByName(QStringLiteral("QTA_DISPO"));
    // Without an article, the unit, state category and availability are all cleared.
    if (isZero(article)) {
        um.clear();
        stateCategory.clear();
        available.clear();
        return;
    }
    // Skipped during an explosion, whose rows are reread with their availability, and while
    // qGenerica is already open.
    if (esplosioneInCorso_ || qGenerica->active())
        return;
    auto close = qScopeGuard([this] { qGenerica->close(); });
    const QString id = article.asString();
    {
        db::DataSet &q = Generica(QStringLiteral("SELECT um, cat_stato FROM articoli WHERE id = ") + id);
        um.setValue(q.isEmpty() ? QVariant() : q.fields()[0]->value());
        stateCategory.setValue(q.isEmpty() ? QVariant() : q.fields()[1]->value());
    }
    // The figure is the sum of the article's disponibilita rows, or zero when there are none or
    // the sum is null.
    db::Decimal figure;
    {
        db::DataSet &q = Generica(QStringLiteral("SELECT SUM (qta_dispo) FROM disponibilita WHERE art_id = ") + id);
        if (!q.isEmpty() && !q.fields()[0]->isNull())
            figure = q.fields()[0]->asDecimal();
    }
    db::Decimal stored;
    {
        // The keys follow a zero, as in RileggiRighe. The stored quantity is read only for this
        // row with this article, so a new row, or one whose article has just changed, reads
        // nothing and counts zero.
        db::DataSet &q = Generica(QStringLiteral("SELECT quantita FROM righe WHERE art_id = 0") + id +
                                  QStringLiteral(" AND id = 0") + row.fieldByName(QStringLiteral("ID")).asString());
        if (!q.isEmpty() && !q.fields()[0]->isNull())
            stored = q.fields()[0]->asDecimal();
    }
    const db::Decimal edited = row.fieldByName(QStringLiteral("QUANTITA")).asDecimal();
    // The stored quantity is replaced by the edited one, in the direction of the document's kind.
    // With 100 available, 10 stored and 15 typed, a 'C' document shows 100 - 10 + 15 = 105 and any
    // other kind shows 100 + 10 - 15 = 95.
    if (tabDoc->fieldByName(QStringLiteral("GENERE")).asString() == QLatin1String("C"))
        figure = figure - stored + edited;
    else
        figure = figure + stored - edited;
    available.setValue(QVariant::fromValue(figure));
}
