#pragma once
// The data module: the two connections to the database and their transactions, the schema check
// and upgrade run at start, and (later) the shared datasets of every window.
#include "db/DataSet.h"
#include "db/Firebird.h"

#include <QObject>
#include <functional>
#include <QPointer>
#include <QString>
#include <vector>

class TdmGenerale : public QObject {
    Q_OBJECT
public:
    // The schema version this program works with.
    static inline const QString RequiredVersion = QStringLiteral("1.13");
    static constexpr int RequiredMajor = 1;
    static constexpr int RequiredMinor = 13;

    explicit TdmGenerale(QObject *parent = nullptr);
    ~TdmGenerale() override;

    // Start-up: service connection, schema check, settings row into AppConfig (announced by
    // companyDataRead), working connection (announced by dataReady). Throws DbError or db::Abort
    // (after its message).
    void DataModuleCreate();

    // Opens the service connection DB0, checks the schema version, opens the settings row.
    void OpenDB0();
    void CloseDB0();
    // (Re)opens the working connection DB1 and its datasets.
    void OpenDatabase();
    void CloseDatabase();
    bool isDatabaseOpen() const { return DB1.isOpen(); }

    void CheckVersion();
    bool UpgradeVersion(const QString &version);
    // The schema version read through DB0; "0" when it cannot be read.
    QString ReadVersion();
    // The major and minor numbers of a version text ("1.13" gives 1 and 13, "0" gives 0 and 0).
    // Throws db::DbError when a number cannot be read.
    struct VersionNumbers {
        int major = 0, minor = 0;
    };
    static VersionNumbers ParseVersion(const QString &version);

    // The database file: DBPath followed by "db.fdb".
    static QString databaseFile();
    static db::ConnectParams connectParams();

    // The settings row read by OpenDB0 (codici).
    struct Codici {
        QString codiceCert, passRic, identificativo, piva;
    };
    const Codici &codici() const { return codici_; }

    bool PendingChanges = false;

    db::Attachment DB0;
    db::Attachment DB1;
    db::Transaction ta0{DB0};
    db::Transaction ta1{DB1};
    db::Transaction taKeyGen{DB1};

    // --- datasets of the working connection ----------------------------------------------------
    // A dataset on ta1 owned by owner (the data module or a window), registered so that opening
    // the connection opens it, and Save, Cancel and Refresh reach it. Order of creation is kept.
    db::DataSet *CreateDataSet(const QString &name, QObject *owner);
    // Every registered dataset still alive, in order of creation.
    std::vector<db::DataSet *> WorkingDataSets() const;

    // The shared lists and datasets.
    db::DataSet *qUnitaMis = nullptr;
    db::DataSet *qTipiDoc = nullptr;
    db::DataSet *qCatIngr = nullptr;
    db::DataSet *qCatRic = nullptr;
    db::DataSet *qCatStato = nullptr;
    db::DataSet *qCatIngrF = nullptr;
    db::DataSet *qCatRicF = nullptr;
    db::DataSet *tabTDominio = nullptr;
    db::DataSet *tabDomini = nullptr;
    db::DataSet *tabCalorie = nullptr;
    db::DataSet *qGenerica = nullptr;
    db::DataSet *tabAnag = nullptr;   // suppliers

    // --- movements (dmMovimenti.cpp) ------------------------------------------------------------
    // The documents of loads ("C"), production runs ("P") and other uses ("S"), filtered by kind
    // (line 8) and date (line 9) by the movement window, and the rows of the current document
    // (line 2, see RileggiRighe).
    db::DataSet *tabDoc = nullptr;
    db::DataSet *tabRighe = nullptr;
    // The command that opens the supplier card on a new supplier, offered by the supplier lookup of
    // a load ("Nuovo"); given by the main window.
    std::function<void()> ApriNuovoFornitore;
    // Re-reads the rows of the current document: " WHERE r.doc_id = 0" followed by its ID at line 2
    // (nothing when the line is already that).
    void RileggiRighe();
    void tabDocNewRecord(db::DataSet &ds);
    // The checks of a document before it is posted: the first that fails shows its message,
    // announces the column to focus (documentoRifiutato) and refuses the post.
    void tabDocBeforePost(db::DataSet &ds);
    // A production run's product or quantity changed: its final weight follows (unless it is the one
    // being converted back), its rows are deleted and one row per component of the recipe is written.
    void Esplosione();
    // Its final weight changed: the run quantity follows (which explodes again). A recipe without a
    // final-weight factor refuses the value (ControllaPesoFinale, the validation of QTA_PF).
    void DaPesoFinale();
    void ControllaPesoFinale(db::Field &f);
    // The recipe's final weight for 1000 units of run quantity (0 when it has none).
    db::Decimal FattorePesoFinale(qint64 recipe);
    // QUANTITA of the row being edited = QTA_USO + QTA_SCARTO, as stored (two places each).
    void QuantitaRiga();
    // Unit, state category and availability of the row being edited: the ingredient's stock once
    // the row, as edited, is saved.
    void DisponibilitaRiga();

    // --- shared rules ------------------------------------------------------------------------
    // Puts a new key from the keygen counter into keyField of the record being inserted. A "No"
    // to the retry question abandons the insertion (db::Abort).
    void GetNewKey(db::DataSet &ds, const QString &keyField, const QString &counter);
    // Something changed: Save and Cancel become available.
    void AfterChange(db::DataSet *ds = nullptr);
    // Assign only when different: no edit starts when the field already holds the value.
    static void AssignString(db::Field &f, const QString &value);
    static void AssignInteger(db::Field &f, qint64 value);
    static void AssignDecimal(db::Field &f, db::Decimal value);
    // "<favourites> su <all articles>".
    QString DaiPreferiti();
    // Re-reads the category pickers after a category was posted or deleted.
    void AggiornaCategorie();
    // The composition totals SLNG, SECCO and TOTALE of the dataset's current record from its six
    // percentages (see ingredients/Composition.h).
    void CalcolaTotali(db::DataSet &ds);
    void tabDominiNewRecord(db::DataSet &ds);
    // Supplier rules: a new key, the checks of the tax identifiers (the user may keep a wrong
    // one), the company name required, no deletion of a supplier that has loads.
    void tabAnagNewRecord(db::DataSet &ds);
    void tabAnagPART_IVAValidate(db::Field &f);
    void tabAnagCOD_FISCValidate(db::Field &f);
    void tabAnagBeforePost(db::DataSet &ds);
    void tabAnagBeforeDelete(db::DataSet &ds);
    // The article searches of the ingredient and recipe windows: the lookup list of articles,
    // moving dataset to the chosen one (true when it moved).
    bool ListaArticoli(db::DataSet &dataset, const QString &filter);
    // Whether an article other than id (ingredient or recipe) has this name, compared in upper
    // case as a plain value (quotes are part of the name).
    bool NomeArticoloUsato(const QString &nome, const QVariant &id);
    // The names of the recipes that have the article id among their components, in name order.
    QStringList RicetteCheUsano(qint64 id);
    // The text that names them in a refusal: the first few, and how many more.
    static QString ElencoRicette(const QStringList &names);
    // The name rules of every article, wherever it is saved (ingredient card and table, recipe
    // window and table): a name is required (blanks alone are no name), and no other article may
    // have it (NomeArticoloUsato). Returns the message that refuses nome for the article id, or an
    // empty text when the name may be stored; the window shows it and puts the focus on the name.
    static inline const QString MsgNomeMancante = QStringLiteral("Inserire il nome della ricetta prima di continuare!");
    static inline const QString MsgNomeDuplicato =
        QStringLiteral("Esiste già una ricetta o un ingrediente con questo nome. Cambiarlo prima di continuare!");
    QString ControllaNomeArticolo(const QString &nome, const QVariant &id);
    bool ListaRicette(db::DataSet &dataset);
    bool ListaIngredienti(db::DataSet &dataset, bool onlyFavourites);
    // One-off statement on qGenerica: cleared, given sql, opened.
    db::DataSet &Generica(const QString &sql);
    // The question of the key generator after three failed attempts (replaceable by tests).
    std::function<bool()> AskKeyRetry;

signals:
    // A dataset of the working connection was changed: Save and Cancel have something to do.
    void changesPending();
    // The settings row was read at start: the company, its VAT number and its certification code.
    void companyDataRead(const QString &companyName, const QString &vatNumber, const QString &certificationCode);
    // The working connection and its datasets are open: the program may start its work.
    void dataReady();
    // A document check refused a post: the column of the documents list to focus ("Num. doc.", ...).
    void documentoRifiutato(const QString &column);

private:
    void readCodici();
    void createSharedDataSets();
    void createMovementDataSets();
    bool guardAvanti_ = false;        // the final weight is being computed from the run quantity
    bool guardIndietro_ = false;      // the run quantity is being computed from the final weight
    bool esplosioneInCorso_ = false;  // the explosion is writing rows
    Codici codici_;
    std::vector<QPointer<db::DataSet>> working_;
};

// The one data module of the program run, created by the main window.
extern TdmGenerale *dmGenerale;
