/*
 * Implements the data module. The constructor builds the shared datasets on ta1, registers them in
 * creation order and hooks the validation rules to their events; OpenDatabase opens them later.
 * DataModuleCreate drives the start: DB0 is opened, the schema is upgraded from SQL scripts, the
 * settings row is read and published, maintenance runs, then DB0 is closed and DB1 opened. Rules
 * refuse a post or delete by showing a message and calling db::abort. One-off queries share
 * qGenerica, so each caller reads its result before the next Generica call.
 */
#include "dmGenerale.h"

#include "Fiscale.h"
#include "ConsolidaSaldi.h"
#include "StatisticheIndici.h"
#include "ingredients/Composition.h"
#include "KeyGenerator.h"
#include "frmListaDlg.h"
#include "ScriptRunner.h"
#include "app/AppConfig.h"
#include "ui/Prompter.h"

#include <QFile>
#include <QTimer>
#include <QToolButton>

// The destructor resets this pointer only when it points at the module being destroyed.
TdmGenerale *dmGenerale = nullptr;

namespace {

// Delphi's StrToInt: an integer with optional blanks before it, or a conversion error whose text
// stops the start like any other error.
int strToInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // toInt on trimmed text would also accept trailing blanks, so a trailing space is refused
    // here: " 12" gives 12, while "12 " and "" throw.
    if (!ok || text.isEmpty() || text.back().isSpace())
        throw db::DbError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

} // namespace

TdmGenerale::TdmGenerale(QObject *parent) : QObject(parent)
{
    // Default retry question; tests may replace it.
    AskKeyRetry = [] {
        return ui::prompter().ask(
            QStringLiteral("Impossibile creare nuovo record! Premere si per riprovare, no per annullare!"),
            QStringLiteral("Conferma"), ui::Icon::Question, true);
    };
    createSharedDataSets();
}

db::DataSet *TdmGenerale::CreateDataSet(const QString &name, QObject *owner)
{
    // The owner defaults to the module. A QPointer is kept, so a dataset deleted by its window
    // drops out of WorkingDataSets.
    auto *ds = new db::DataSet(ta1, name, owner ? owner : this);
    working_.emplace_back(ds);
    return ds;
}

std::vector<db::DataSet *> TdmGenerale::WorkingDataSets() const
{
    std::vector<db::DataSet *> out;
    // Null entries are datasets already destroyed by their owners; working_ itself never shrinks.
    for (const auto &p : working_)
        if (p)
            out.push_back(p.data());
    return out;
}

void TdmGenerale::createSharedDataSets()
{
    // Every shared dataset is created through CreateDataSet, so it runs on ta1 and is opened by
    // OpenDatabase in this order.
    auto list = [this](const QString &name, const QStringList &sql) {
        db::DataSet *ds = CreateDataSet(name, this);
        ds->SelectSQL = sql;
        return ds;
    };
    auto domain = [&](const QString &name, const QString &dominio) {
        return list(name, {QStringLiteral("SELECT valore, desc_it AS descrizione"), QStringLiteral("  FROM domini"),
                           QStringLiteral(" WHERE dominio = '%1'").arg(dominio), QStringLiteral(" ORDER BY valore")});
    };
    // With all, a row with an empty code labelled "<Tutti>" is added; the empty code sorts before
    // the real categories under ORDER BY 1.
    auto categories = [&](const QString &name, const QString &tipo, bool all) {
        QStringList sql{QStringLiteral("SELECT categoria, descrizione"), QStringLiteral("  FROM categorie"),
                        QStringLiteral(" WHERE tipo = '%1'").arg(tipo)};
        if (all)
            sql << QStringLiteral(" UNION SELECT '', '<Tutti>' FROM dummy");
        sql << QStringLiteral(" ORDER BY 1");
        return list(name, sql);
    };
    qUnitaMis = domain(QStringLiteral("qUnitaMis"), QStringLiteral("UNITA_MIS"));
    qTipiDoc = domain(QStringLiteral("qTipiDoc"), QStringLiteral("TIPI_DOC"));
    qCatIngr = categories(QStringLiteral("qCatIngr"), QStringLiteral("I"), false);
    qCatRic = categories(QStringLiteral("qCatRic"), QStringLiteral("R"), false);
    qCatStato = categories(QStringLiteral("qCatStato"), QStringLiteral("S"), false);
    qCatIngrF = categories(QStringLiteral("qCatIngrF"), QStringLiteral("I"), true);
    qCatRicF = categories(QStringLiteral("qCatRicF"), QStringLiteral("R"), true);

    // Hooked below to insert, edit and delete of the editable tables, so any change marks work to
    // save.
    auto changed = [this](db::DataSet &ds) { AfterChange(&ds); };

    tabAnag = list(QStringLiteral("tabAnag"), {QStringLiteral("SELECT *"), QStringLiteral("  FROM anagrafica"),
                                                QStringLiteral(" ORDER BY ragione")});
    tabAnag->setTable(QStringLiteral("anagrafica"), {QStringLiteral("ID")});
    tabAnag->OnNewRecord = [this](db::DataSet &ds) { tabAnagNewRecord(ds); };
    tabAnag->BeforePost = [this](db::DataSet &ds) { tabAnagBeforePost(ds); };
    tabAnag->BeforeDelete = [this](db::DataSet &ds) { tabAnagBeforeDelete(ds); };
    tabAnag->declareField(QStringLiteral("PART_IVA"), db::FieldType::String).OnValidate = [this](db::Field &f) {
        tabAnagPART_IVAValidate(f);
    };
    tabAnag->declareField(QStringLiteral("COD_FISC"), db::FieldType::String).OnValidate = [this](db::Field &f) {
        tabAnagCOD_FISCValidate(f);
    };

    tabTDominio = list(QStringLiteral("tabTDominio"), {QStringLiteral("SELECT dominio, descrizione"),
                                                        QStringLiteral("  FROM tipi_dominio"),
                                                        QStringLiteral(" ORDER BY dominio")});
    tabTDominio->setTable(QStringLiteral("tipi_dominio"), {QStringLiteral("DOMINIO")});
    tabDomini = list(QStringLiteral("tabDomini"), {QStringLiteral("SELECT dominio, valore, desc_it, desc_te"),
                                                    QStringLiteral("  FROM domini"),
                                                    QStringLiteral(" WHERE dominio = :DOMINIO"),
                                                    QStringLiteral(" ORDER BY valore")});
    tabDomini->setTable(QStringLiteral("domini"), {QStringLiteral("DOMINIO"), QStringLiteral("VALORE")});
    tabDomini->setMaster(tabTDominio, {{QStringLiteral("DOMINIO"), QStringLiteral("DOMINIO")}});
    tabDomini->OnNewRecord = [this](db::DataSet &ds) { tabDominiNewRecord(ds); };
    // A key typed twice, or a domain that still has values, would meet the database's refusal in
    // its own words: said here instead.
    tabTDominio->BeforePost = [this](db::DataSet &ds) {
        const QString dominio = ds.fieldByName(QStringLiteral("DOMINIO")).asString();
        // The duplicate query runs only for an insert or a changed key: an edit that keeps its key
        // would otherwise count its own row.
        if (ds.state() == db::DataSetState::Insert || dominio != ds.fieldByName(QStringLiteral("DOMINIO")).oldValue().toString()) {
            if (db::selectValue(ta1, QStringLiteral("SELECT COUNT(*) FROM tipi_dominio WHERE dominio = ?"), {dominio}).toInt() > 0) {
                ui::prompter().info(QStringLiteral("Il dominio \"%1\" esiste già!").arg(dominio));
                db::abort();
            }
        }
    };
    tabTDominio->BeforeDelete = [this](db::DataSet &ds) {
        const QString dominio = ds.fieldByName(QStringLiteral("DOMINIO")).asString();
        // Values are counted before asking, so only a domain without values reaches the
        // confirmation question.
        const int values =
            db::selectValue(ta1, QStringLiteral("SELECT COUNT(*) FROM domini WHERE dominio = ?"), {dominio}).toInt();
        if (values > 0) {
            ui::prompter().info(QStringLiteral("Impossibile cancellare il dominio \"%1\", perchè ha %2 valori! "
                                               "Cancellare prima i suoi valori.")
                                    .arg(dominio)
                                    .arg(values));
            db::abort();
        }
        if (!ui::prompter().ask(QStringLiteral("Confermi la cancellazione?"), QStringLiteral("Conferma cancellazione"),
                                ui::Icon::Warning, false))
            db::abort();
    };
    tabDomini->BeforePost = [this](db::DataSet &ds) {
        const QString dominio = ds.fieldByName(QStringLiteral("DOMINIO")).asString();
        const QString valore = ds.fieldByName(QStringLiteral("VALORE")).asString();
        // Only VALORE is compared with its old value, because DOMINIO comes from the master
        // record.
        if (ds.state() == db::DataSetState::Insert || valore != ds.fieldByName(QStringLiteral("VALORE")).oldValue().toString()) {
            if (db::selectValue(ta1, QStringLiteral("SELECT COUNT(*) FROM domini WHERE dominio = ? AND valore = ?"),
                                {dominio, valore})
                    .toInt() > 0) {
                ui::prompter().info(
                    QStringLiteral("Il valore \"%1\" esiste già nel dominio \"%2\"!").arg(valore, dominio));
                db::abort();
            }
        }
    };

    tabCalorie = list(QStringLiteral("tabCalorie"), {QStringLiteral("SELECT carboidrati, proteine, grassi, alcool"),
                                                      QStringLiteral("  FROM calorie")});
    // There is no WHERE clause: the update covers the whole table, which the rules below keep at
    // one row.
    tabCalorie->ModifySQL = {QStringLiteral("UPDATE calorie SET carboidrati = :CARBOIDRATI, proteine = :PROTEINE,"),
                             QStringLiteral("       grassi = :GRASSI, alcool = :ALCOOL")};
    // The energy factors are one row that is only ever changed: never added to, never emptied.
    tabCalorie->BeforeInsert = [](db::DataSet &) { db::abort(); };
    tabCalorie->BeforeDelete = [](db::DataSet &) { db::abort(); };
    tabCalorie->RefreshSQL = {QStringLiteral("SELECT carboidrati, proteine, grassi, alcool FROM calorie")};
    // Kilocalories per gram, one decimal place.
    for (const char *name : {"CARBOIDRATI", "PROTEINE", "GRASSI", "ALCOOL"}) {
        // Scale 1 stores one decimal, so 4.05 is kept as one place and shown as "4.1" or "4.0",
        // depending on how the field rounds.
        db::Field &f = tabCalorie->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.scale = 1;
        f.displayFormat = QStringLiteral("#0.0");
        f.editFormat = QStringLiteral("0.0");
    }

    // Only these four editable tables report changes; the lookup lists are read-only.
    for (db::DataSet *ds : {tabAnag, tabTDominio, tabDomini, tabCalorie}) {
        ds->AfterInsert = changed;
        ds->AfterEdit = changed;
        ds->AfterDelete = changed;
    }

    // The movement datasets are created after the shared lists, and qGenerica comes last in the
    // registration order.
    createMovementDataSets();
    qGenerica = list(QStringLiteral("qGenerica"), {QStringLiteral("SELECT * FROM dummy")});
}

void TdmGenerale::GetNewKey(db::DataSet &ds, const QString &keyField, const QString &counter)
{
    // The key comes from taKeyGen, a transaction separate from ta1 on the same connection; a
    // refused retry throws out of takeNewKey and abandons the insert.
    const qint64 key = takeNewKey(taKeyGen, counter, AskKeyRetry);
    ds.fieldByName(keyField).setValue(key);
}

void TdmGenerale::AfterChange(db::DataSet *)
{
    // The signal is emitted on every change, not only on the first.
    PendingChanges = true;
    emit changesPending();
}

void TdmGenerale::AssignString(db::Field &f, const QString &value)
{
    // Returning early keeps a browsing dataset out of edit mode, which would otherwise fire
    // AfterEdit and mark pending changes.
    if (f.asString() == value)
        return;
    if (!f.dataSet().isEditing())
        f.dataSet().edit();
    f.setValue(value);
}

void TdmGenerale::AssignInteger(db::Field &f, qint64 value)
{
    if (f.asInteger() == value)
        return;
    if (!f.dataSet().isEditing())
        f.dataSet().edit();
    f.setValue(QVariant::fromValue(qlonglong(value)));
}

void TdmGenerale::AssignDecimal(db::Field &f, db::Decimal value)
{
    if (f.asDecimal() == value)
        return;
    if (!f.dataSet().isEditing())
        f.dataSet().edit();
    f.setValue(QVariant::fromValue(value));
}

db::DataSet &TdmGenerale::Generica(const QString &sql)
{
    // The dataset is closed before its SQL is replaced. The returned reference stays valid only
    // until the next Generica call closes it again.
    qGenerica->close();
    qGenerica->SelectSQL = QStringList{sql};
    qGenerica->open();
    return *qGenerica;
}

QStringList TdmGenerale::RicetteCheUsano(qint64 id)
{
    // The id is an integer, so it can go straight into the SQL text.
    db::DataSet &q = Generica(QStringLiteral("SELECT DISTINCT r.nome FROM sottoarticoli s JOIN articoli r ON r.id = s.art_id_base"
                                             " WHERE s.art_id_ingr = %1 ORDER BY r.nome")
                                  .arg(id));
    QStringList names;
    // Rows are read by index, up to recordCount.
    for (int i = 0; i < q.recordCount(); ++i)
        names << q.valueAt(i, 0).toString();
    q.close();
    return names;
}

QString TdmGenerale::ElencoRicette(const QStringList &names)
{
    // With 7 names the text shows the first five quoted, then " e altre 2"; with exactly 5 there
    // is no suffix, and with none the text is empty.
    constexpr int Shown = 5;
    QStringList quoted;
    for (int i = 0; i < std::min(int(names.size()), Shown); ++i)
        quoted << QLatin1Char('"') + names[i] + QLatin1Char('"');
    QString text = quoted.join(QStringLiteral(", "));
    if (names.size() > Shown)
        text += QStringLiteral(" e altre %1").arg(names.size() - Shown);
    return text;
}

QString TdmGenerale::DaiPreferiti()
{
    db::DataSet &q = Generica(QStringLiteral("SELECT SUM(preferito), COUNT(*) FROM articoli"));
    const qint64 favourites = q.fields()[0]->asInteger();
    const qint64 all = q.fields()[1]->asInteger();
    q.close();
    // For example, 12 favourites among 340 articles gives "12 su 340".
    return QStringLiteral("%1 su %2").arg(favourites).arg(all);
}

void TdmGenerale::CalcolaTotali(db::DataSet &ds) { composition::applyTo(ds); }

void TdmGenerale::AggiornaCategorie()
{
    // Closing and reopening re-reads the picker lists from the database.
    for (db::DataSet *ds : {qCatIngr, qCatRic, qCatIngrF, qCatRicF}) {
        ds->close();
        ds->open();
    }
}

void TdmGenerale::tabDominiNewRecord(db::DataSet &ds)
{
    // The new value takes the selected domain's key. With the master closed or empty, DOMINIO is
    // left unset.
    if (tabTDominio->active() && !tabTDominio->isEmpty())
        ds.fieldByName(QStringLiteral("DOMINIO")).setValue(tabTDominio->fieldByName(QStringLiteral("DOMINIO")).value());
}

TdmGenerale::~TdmGenerale()
{
    if (dmGenerale == this)
        dmGenerale = nullptr;
}

db::ConnectParams TdmGenerale::connectParams()
{
    // The program's own account, unless firebird.ini names another for a shared server.
    db::ConnectParams p;
    // User and password fall back independently, so a configuration that names only the user still
    // uses the built-in password.
    p.user = AppConfig().DBUser.isEmpty() ? QStringLiteral("sysdba") : AppConfig().DBUser;
    p.password = AppConfig().DBPassword.isEmpty() ? QStringLiteral("frostvane") : AppConfig().DBPassword;
    p.charset = QStringLiteral("UTF8");
    return p;
}

// No separator is added, so DBPath must end with one: "C:/dati/" gives "C:/dati/db.fdb".
QString TdmGenerale::databaseFile() { return AppConfig().DBPath + QStringLiteral("db.fdb"); }

void TdmGenerale::DataModuleCreate()
{
    // Opening DB0 checks and upgrades the schema; an abort there skips the rest, dataReady
    // included.
    OpenDB0();
    AppConfigData &cfg = AppConfig();
    cfg.RecipePassword = codici_.passRic;
    cfg.CompanyName = codici_.identificativo;
    cfg.VatNumber = codici_.piva;
    emit companyDataRead(cfg.CompanyName, cfg.VatNumber, codici_.codiceCert);
    // Maintenance runs on the service connection before the working one opens, so the datasets
    // start on fresh figures.
    AggiornaStatisticheIndici(DB0);
    ConsolidaSaldi(DB0);
    CloseDB0();
    // DB0 is closed first, so the working connection is the only one left open.
    OpenDatabase();
    emit dataReady();
}

void TdmGenerale::OpenDB0()
{
    // Any earlier service connection is closed before reopening.
    CloseDB0();
    DB0.open(databaseFile(), connectParams());
    // The version check comes before readCodici, so the settings row is read from the upgraded
    // schema.
    CheckVersion();
    readCodici();
}

void TdmGenerale::CloseDB0()
{
    if (DB0.isOpen())
        DB0.close();
}

void TdmGenerale::readCodici()
{
    db::Statement q(ta0, QStringLiteral("SELECT codice_cert, pass_ric, identificativo, piva FROM codici"));
    auto rs = q.open();
    // The struct is reset, so with no settings row every field stays empty.
    codici_ = Codici();
    if (rs->next()) {
        codici_.codiceCert = rs->value(0).toString();
        codici_.passRic = rs->value(1).toString();
        codici_.identificativo = rs->value(2).toString();
        codici_.piva = rs->value(3).toString();
    }
}

void TdmGenerale::OpenDatabase()
{
    // Reopening drops whatever was unsaved, so Save and Cancel start with nothing to do.
    PendingChanges = false;
    CloseDatabase();
    DB1.open(databaseFile(), connectParams());
    // ta1 must be running before the loop, because every dataset opened there uses it.
    ta1.start();
    // Every dataset of the working connection opens, in order; the scratch queries are opened by
    // whoever fills them. The movement documents and rows are opened by the movement window with
    // its kind and date: unfiltered, ten years of documents with their costs would slow every start.
    for (db::DataSet *ds : WorkingDataSets()) {
        if (ds == qGenerica || ds->objectName() == QLatin1String("qLista"))
            continue;
        if (&ds->transaction() != &ta1)
            continue;
        ds->close();
        // tabDoc and tabRighe are still closed here, so a reopen never leaves them showing the
        // previous connection's documents.
        if (ds != tabDoc && ds != tabRighe)
            ds->open();
    }
}

void TdmGenerale::CloseDatabase()
{
    // Returns at once when not open, so a second call, or a call before any open, does nothing.
    if (!DB1.isOpen())
        return;
    // The datasets close with the connection.
    for (db::DataSet *ds : WorkingDataSets())
        ds->close();
    DB1.close();
}

QString TdmGenerale::ReadVersion()
{
    try {
        db::Statement q(ta0, QStringLiteral("SELECT version FROM dummy"), false);
        auto rs = q.open();
        // A missing row counts as "0". A NULL version becomes an empty text, which ParseVersion
        // refuses with a DbError.
        if (!rs->next())
            return QStringLiteral("0");
        const QVariant v = rs->value(0);
        return v.isNull() ? QString() : v.toString();
    } catch (const db::DbError &) {
        return QStringLiteral("0");
    }
}

TdmGenerale::VersionNumbers TdmGenerale::ParseVersion(const QString &version)
{
    // "1.13" gives point 1, major "1" and minor mid(2, 2) = "13". Text without a point, such as
    // "0", uses its first two characters as the minor, so it gives 0 and 0.
    const int point = version.indexOf(QLatin1Char('.'));
    VersionNumbers n;
    if (point < 0) {
        n.major = strToInt(version);
        n.minor = strToInt(version.left(2));
    } else {
        n.major = strToInt(version.left(point));
        n.minor = strToInt(version.mid(point + 1, 2));
    }
    return n;
}

void TdmGenerale::CheckVersion()
{
    const QString version = ReadVersion();
    // An exact text match skips the parse.
    if (version == RequiredVersion)
        return;
    const VersionNumbers n = ParseVersion(version);
    // A different major cannot be upgraded by scripts; db::abort throws after the message.
    if (n.major != RequiredMajor) {
        ui::prompter().info(QStringLiteral("Aggiornare il database alla versione %1.00 prima di continuare!")
                                .arg(RequiredMajor));
        db::abort();
    }
    // Each missing minor is applied in turn: from "1.11" the scripts 1.12 and 1.13 run. m = 5
    // formats as "1.05". A minor above RequiredMinor runs nothing.
    for (int m = n.minor + 1; m <= RequiredMinor; ++m) {
        const QString v = QStringLiteral("%1.%2").arg(RequiredMajor).arg(m, 2, 10, QLatin1Char('0'));
        if (!UpgradeVersion(v))
            db::abort();
    }
}

bool TdmGenerale::UpgradeVersion(const QString &version)
{
    // For example SqlFolder() + "DB_v_1.12.sql".
    const QString file = SqlFolder() + QStringLiteral("DB_v_") + version + QStringLiteral(".sql");
    if (!QFile::exists(file)) {
        ui::prompter().info(QStringLiteral("Non trovo il file %1, aggiornare il database GENERALE alla versione %2 "
                                           "manualmente prima di continuare!")
                                .arg(file, version));
        return false;
    }
    const QString failed = QStringLiteral("Errore nell'aggiornamento del database GENERALE alla versione %1! "
                                          "Aggiornare manualmente prima di continuare!")
                               .arg(version);
    // Nothing of a failed script may survive: neither a later commit of ta0 nor the next start may
    // apply half of it. A script that ran but did not set its version has failed too, so the version
    // is read in the script's own transaction, before anything is committed.
    const auto rollBack = [this] {
        // Errors from the rollback are swallowed, so the failure message is still shown.
        try {
            if (ta0.isActive())
                ta0.rollbackRetaining();
        } catch (const db::DbError &) {
        }
    };
    try {
        // The script runs on ta0. A COMMIT inside the script stays committed; the rollback undoes
        // only what came after it.
        runScriptLines(ta0, readScriptFile(file));
        // ReadVersion uses ta0 as well, so it sees the script's uncommitted changes.
        if (ReadVersion() != version) {
            rollBack();
            ui::prompter().info(failed);
            return false;
        }
        // Committing with retaining keeps ta0 open for the readCodici that follows the check.
        if (ta0.isActive())
            ta0.commitRetaining();
    } catch (const ScriptFailure &) {
        // A failing statement and an unreadable file lead to the same rollback and message.
        rollBack();
        ui::prompter().info(failed);
        return false;
    } catch (const db::DbError &) {
        rollBack();
        ui::prompter().info(failed);
        return false;
    }
    ui::prompter().info(QStringLiteral("Aggiornamento del database alla versione %1 riuscito!").arg(version));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Suppliers

void TdmGenerale::tabAnagNewRecord(db::DataSet &ds) { GetNewKey(ds, QStringLiteral("ID"), QStringLiteral("ANAGRAFICA")); }

void TdmGenerale::tabAnagPART_IVAValidate(db::Field &f)
{
    const QString v = f.asString();
    // An empty VAT number is allowed. A wrong one may still be kept if the user answers yes.
    if (v.isEmpty() || CheckPartitaIva(v))
        return;
    if (!ui::prompter().ask(QStringLiteral("ATTENZIONE! Partita IVA errata, vuoi inserirla lo stesso?"),
                            QStringLiteral("Conferma"), ui::Icon::Question, true))
        db::abort();
}

void TdmGenerale::tabAnagCOD_FISCValidate(db::Field &f)
{
    const QString v = f.asString();
    if (v.isEmpty())
        return;
    // Up to 13 characters the code is checked as a VAT number, so 11 digits go to CheckPartitaIva;
    // longer texts go to CheckCodiceFiscale.
    if (v.size() <= 13) {
        // a company's tax code is its VAT number
        tabAnagPART_IVAValidate(f);
        return;
    }
    if (CheckCodiceFiscale(v))
        return;
    if (!ui::prompter().ask(QStringLiteral("ATTENZIONE! Codice fiscale errato, vuoi inserirlo lo stesso?"),
                            QStringLiteral("Conferma"), ui::Icon::Question, true))
        db::abort();
}

void TdmGenerale::tabAnagBeforePost(db::DataSet &ds)
{
    // Only an empty name is refused here.
    if (ds.fieldByName(QStringLiteral("RAGIONE")).asString().isEmpty()) {
        ui::prompter().info(QStringLiteral("Inserire la ragione sociale prima di continuare!"));
        db::abort();
    }
}

void TdmGenerale::tabAnagBeforeDelete(db::DataSet &ds)
{
    const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
    // The loads are counted through qGenerica, which is closed before any message is shown.
    db::DataSet &q = Generica(QStringLiteral("SELECT COUNT(*) FROM documenti WHERE anagr_id = %1").arg(id));
    const qint64 count = q.fields()[0]->asInteger();
    q.close();
    if (count > 0) {
        ui::prompter().info(QStringLiteral("Impossibile cancellare il fornitore \"%1\", perchè è movimentato in %2 carichi!")
                                .arg(ds.fieldByName(QStringLiteral("RAGIONE")).asString())
                                .arg(count));
        db::abort();
    }
    if (!ui::prompter().ask(QStringLiteral("Vuoi eliminare il fornitore selezionato?"),
                            QStringLiteral("Conferma cancellazione"), ui::Icon::Warning, false))
        db::abort();
}

bool TdmGenerale::ListaArticoli(db::DataSet &dataset, const QString &filter) { return ::ListaArticoli(dataset, filter); }

bool TdmGenerale::NomeArticoloUsato(const QString &nome, const QVariant &id)
{
    // The CAST gives the parameter a type for UPPER. The id condition keeps an article from
    // matching its own name.
    return db::selectValue(ta1,
                           QStringLiteral("SELECT COUNT(*) FROM articoli "
                                          "WHERE UPPER (nome) = UPPER (CAST (? AS VARCHAR(100))) AND id <> ?"),
                           {nome, id})
               .toLongLong() > 0;
}

QString TdmGenerale::ControllaNomeArticolo(const QString &nome, const QVariant &id)
{
    // Blanks alone count as no name. The duplicate query runs only when a name is present.
    if (nome.trimmed().isEmpty())
        return MsgNomeMancante;
    if (NomeArticoloUsato(nome, id))
        return MsgNomeDuplicato;
    return QString();
}

// These forward to the free functions of the same name.
bool TdmGenerale::ListaRicette(db::DataSet &dataset) { return ::ListaRicette(dataset); }
bool TdmGenerale::ListaIngredienti(db::DataSet &dataset, bool onlyFavourites)
{
    return ::ListaIngredienti(dataset, onlyFavourites);
}
