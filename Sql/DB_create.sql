/* Brivola: creation of a new database, schema version 1.13. */
/* The program creates the file (dialect 3, default character set WIN1252) and then runs this */
/* script with its own script runner, so the script follows the runner's rules: */
/* - every statement ends with a line whose last character is the terminator ";" */
/* - no other line ends with ";" (comments included) */
/* - comments are block comments on lines of their own, never inside a statement, */
/*   and never directly before a COMMIT line, so that joining the lines of a statement */
/*   in any way leaves the statement intact */
/* - a line holding only COMMIT; commits (with retaining) what came before: a table */
/*   can be filled only after the transaction that created it has been committed */
/* The character set of every text column is the database's default (WIN1252). */

/* ===== Tables ===== */

/* Suppliers. */
CREATE TABLE anagrafica (
ID INTEGER NOT NULL,
RAGIONE VARCHAR(100),
PART_IVA VARCHAR(16),
COD_FISC VARCHAR(16),
INDIRIZZO VARCHAR(50),
LUOGO VARCHAR(50),
TEL1 VARCHAR(20),
TEL2 VARCHAR(20),
FAX VARCHAR(20),
EMAIL VARCHAR(100),
WEB VARCHAR(100),
CAP VARCHAR(5),
CONSTRAINT pk_anagrafica PRIMARY KEY (ID)
);

/* Categories of ingredients (TIPO I), of recipes (R) and of ingredient states (S). */
CREATE TABLE categorie (
CATEGORIA VARCHAR(3) NOT NULL,
DESCRIZIONE VARCHAR(50),
TIPO VARCHAR(10),
CONSTRAINT pk_categorie PRIMARY KEY (CATEGORIA)
);

/* Articles: ingredients and recipes share this table. */
CREATE TABLE articoli (
ID INTEGER NOT NULL,
NOME VARCHAR(100),
UM VARCHAR(3),
CATEGORIA VARCHAR(3),
CDATE DATE,
MDATE DATE,
QTA_FRUTTA INTEGER,
QTA_PF INTEGER,
ZUCCHERI NUMERIC(9,2),
GRASSI NUMERIC(9,2),
PROTEINE NUMERIC(9,2),
LATTOSIO NUMERIC(9,2),
ALTRI_SOLIDI NUMERIC(9,2),
ACQUA NUMERIC(9,2),
PREZZO NUMERIC(9,2),
CAT_STATO VARCHAR(3),
PREFERITO SMALLINT,
CONSTRAINT pk_articoli PRIMARY KEY (ID)
);

/* Certification parameters of a recipe category: minimum percentages. */
CREATE TABLE parametri_cat (
CATEGORIA VARCHAR(3) NOT NULL,
LATTE_DERIVATI NUMERIC(9,2),
TUORLO NUMERIC(9,2),
SLNG NUMERIC(9,2),
GRASSI_LATTE NUMERIC(9,2),
FRUTTA NUMERIC(9,2),
CONSTRAINT pk_parametri_cat PRIMARY KEY (CATEGORIA)
);

/* Balancing ranges of a recipe category, in percent of the mix. */
CREATE TABLE parametri_bil (
CATEGORIA VARCHAR(3) NOT NULL,
MIN_ZUCCHERI NUMERIC(9,2),
MAX_ZUCCHERI NUMERIC(9,2),
MIN_GRASSI NUMERIC(9,2),
MAX_GRASSI NUMERIC(9,2),
MIN_PROTEINE NUMERIC(9,2),
MAX_PROTEINE NUMERIC(9,2),
MIN_LATTOSIO NUMERIC(9,2),
MAX_LATTOSIO NUMERIC(9,2),
MIN_ALTRI_SOLIDI NUMERIC(9,2),
MAX_ALTRI_SOLIDI NUMERIC(9,2),
MIN_SECCO NUMERIC(9,2),
MAX_SECCO NUMERIC(9,2),
CONSTRAINT pk_parametri_bil PRIMARY KEY (CATEGORIA)
);

/* The ingredient states that a state category allows. */
CREATE TABLE stati_cat (
CATEGORIA VARCHAR(3) NOT NULL,
STATO VARCHAR(3) NOT NULL,
CONSTRAINT pk_stati_cat PRIMARY KEY (CATEGORIA, STATO)
);

/* Components of a recipe: an article appears at most once in a recipe. */
CREATE TABLE sottoarticoli (
ART_ID_BASE INTEGER NOT NULL,
ART_ID_INGR INTEGER NOT NULL,
PROGR SMALLINT,
UM VARCHAR(3),
QUANTITA NUMERIC(9,3),
SCARTO NUMERIC(9,3),
MOLT NUMERIC(9,3),
QTA_SCARICO NUMERIC(9,3),
NO_PESO SMALLINT NOT NULL,
CONSTRAINT pk_sottoarticoli PRIMARY KEY (ART_ID_BASE, ART_ID_INGR)
);

/* Movement documents: loads (C), production runs (P), other uses (S). */
CREATE TABLE documenti (
ID INTEGER NOT NULL,
GENERE CHAR(1) NOT NULL,
DATA DATE,
ANNO INTEGER,
NUMERO VARCHAR(12),
TIPO VARCHAR(3),
ANAGR_ID INTEGER,
ART_ID_BASE INTEGER,
QUANTITA NUMERIC(9,2),
ART_ID_GUSTO INTEGER,
QTA_PF NUMERIC(9,2),
CONSTRAINT pk_documenti PRIMARY KEY (ID)
);

/* Rows of a movement document; SALDO_ID is filled by the database. */
CREATE TABLE righe (
ID INTEGER NOT NULL,
DOC_ID INTEGER NOT NULL,
ART_ID INTEGER NOT NULL,
QUANTITA NUMERIC(9,2),
QTA_USO NUMERIC(9,2),
QTA_SCARTO NUMERIC(9,2),
STATO VARCHAR(3),
TIPO_USO VARCHAR(3),
SALDO_ID CHAR(31),
CONSTRAINT pk_righe PRIMARY KEY (ID)
);

/* Domains and their values. */
CREATE TABLE tipi_dominio (
DOMINIO VARCHAR(10) NOT NULL,
DESCRIZIONE VARCHAR(50),
CONSTRAINT pk_tipi_dominio PRIMARY KEY (DOMINIO)
);

CREATE TABLE domini (
DOMINIO VARCHAR(10) NOT NULL,
VALORE VARCHAR(10) NOT NULL,
DESC_IT VARCHAR(50),
DESC_TE VARCHAR(50),
CONSTRAINT pk_domini PRIMARY KEY (DOMINIO, VALORE)
);

/* One-row tables: energy factors, key counters, schema version, installation settings. */
/* They have no key: the program updates their one row without a WHERE clause. */
CREATE TABLE calorie (
CARBOIDRATI NUMERIC(4,1),
PROTEINE NUMERIC(4,1),
GRASSI NUMERIC(4,1),
ALCOOL NUMERIC(4,1)
);

CREATE TABLE keygen (
ANAGRAFICA INTEGER,
ARTICOLI INTEGER,
DOCUMENTI INTEGER,
RIGHE INTEGER
);

CREATE TABLE dummy (
VERSION VARCHAR(10)
);

CREATE TABLE codici (
CODICE_CERT VARCHAR(16),
PASS_RIC VARCHAR(24),
IDENTIFICATIVO VARCHAR(100),
PIVA VARCHAR(16)
);

COMMIT;

/* ===== Foreign keys ===== */

/* A document owns its rows: deleting a document, alone or by the movement purge, */
/* removes its rows with it. A row always names an existing document and article. */
ALTER TABLE righe ADD CONSTRAINT fk_righe_documento FOREIGN KEY (DOC_ID) REFERENCES documenti (ID) ON DELETE CASCADE;

/* An article named by movement rows cannot be deleted: the windows count these rows */
/* and refuse first, the database refuses as well. */
ALTER TABLE righe ADD CONSTRAINT fk_righe_articolo FOREIGN KEY (ART_ID) REFERENCES articoli (ID);

/* A supplier named by a load, or a recipe produced by a production run, cannot be deleted. */
/* The windows refuse both before deleting; the keys keep the data sound for any other client. */
ALTER TABLE documenti ADD CONSTRAINT fk_documenti_fornitore FOREIGN KEY (ANAGR_ID) REFERENCES anagrafica (ID);
ALTER TABLE documenti ADD CONSTRAINT fk_documenti_prodotto FOREIGN KEY (ART_ID_BASE) REFERENCES articoli (ID);

/* A recipe owns its components: deleting a recipe removes them. */
ALTER TABLE sottoarticoli ADD CONSTRAINT fk_sottoart_ricetta FOREIGN KEY (ART_ID_BASE) REFERENCES articoli (ID) ON DELETE CASCADE;

/* An article used as a component of some recipe cannot be deleted: the database refuses */
/* and reports it. Removing the component silently instead would change the recipe */
/* behind the user's back and leave its stored totals and cost out of date. */
ALTER TABLE sottoarticoli ADD CONSTRAINT fk_sottoart_componente FOREIGN KEY (ART_ID_INGR) REFERENCES articoli (ID);

/* Categories. A category still used by an article (as its category or as its state */
/* category) cannot be deleted: the categories window reports the database's refusal and */
/* nothing is deleted. The parameters and allowed states belong to their category and */
/* are written only through it, so deleting an unused category removes them with it */
/* (otherwise a recipe category that ever had a parameter typed in could never be deleted). */
/* A corrected category code is carried to every row that names it. */
ALTER TABLE articoli ADD CONSTRAINT fk_articoli_categoria FOREIGN KEY (CATEGORIA) REFERENCES categorie (CATEGORIA) ON UPDATE CASCADE;
ALTER TABLE articoli ADD CONSTRAINT fk_articoli_cat_stato FOREIGN KEY (CAT_STATO) REFERENCES categorie (CATEGORIA) ON UPDATE CASCADE;
ALTER TABLE parametri_cat ADD CONSTRAINT fk_parametri_cat_categoria FOREIGN KEY (CATEGORIA) REFERENCES categorie (CATEGORIA) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE parametri_bil ADD CONSTRAINT fk_parametri_bil_categoria FOREIGN KEY (CATEGORIA) REFERENCES categorie (CATEGORIA) ON DELETE CASCADE ON UPDATE CASCADE;
ALTER TABLE stati_cat ADD CONSTRAINT fk_stati_cat_categoria FOREIGN KEY (CATEGORIA) REFERENCES categorie (CATEGORIA) ON DELETE CASCADE ON UPDATE CASCADE;

/* Domain values belong to their domain. A domain that still has values cannot be */
/* deleted (deleting UNITA_MIS by mistake would empty every unit list); a renamed */
/* domain keeps its values. */
ALTER TABLE domini ADD CONSTRAINT fk_domini_dominio FOREIGN KEY (DOMINIO) REFERENCES tipi_dominio (DOMINIO) ON UPDATE CASCADE;

/* Not declared as foreign keys: */
/* - the coded values articoli.UM, documenti.TIPO, righe.STATO, righe.TIPO_USO, */
/*   stati_cat.STATO and categorie.TIPO: they point into domini, whose key is the pair */
/*   (DOMINIO, VALORE), and the lists that offer them keep them valid */
/* - documenti.ART_ID_GUSTO: carried with the document, never set or joined by the program */

/* ===== Indexes ===== */

/* Documents are listed by date, then key, and filtered by kind and date. */
CREATE INDEX ix_documenti_data_id ON documenti (DATA, ID);
CREATE INDEX ix_documenti_genere_data ON documenti (GENERE, DATA);

/* Article names are checked for uniqueness without regard to case before posting. */
CREATE INDEX ix_articoli_nome_upper ON articoli COMPUTED BY (UPPER(NOME));

/* Suppliers are listed by company name. */
CREATE INDEX ix_anagrafica_ragione ON anagrafica (RAGIONE);

COMMIT;

/* ===== Base data ===== */

/* Energy factors, kcal per gram. */
INSERT INTO calorie (CARBOIDRATI, PROTEINE, GRASSI, ALCOOL) VALUES (4, 4, 9, 7);

/* Key counters: the last key handed out for each table. */
INSERT INTO keygen (ANAGRAFICA, ARTICOLI, DOCUMENTI, RIGHE) VALUES (0, 0, 0, 0);

/* Domains. */
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('UNITA_MIS', 'Unità di misura');
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('TIPI_DOC', 'Tipi di documento del fornitore');
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('ALTRI_USI', 'Tipi di utilizzo diverso dalla produzione');
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('STATI_ING', 'Stati degli ingredienti');
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('TIPI_CAT', 'Tipi di categoria');
INSERT INTO tipi_dominio (DOMINIO, DESCRIZIONE) VALUES ('CATEGORIA', 'Categorie di ingredienti, ricette e stati');

/* Units of measure (stored in articoli.UM, at most 3 characters). */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'CF', 'Confezioni', 'Packungen');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'GR', 'Grammi', 'Gramm');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'KG', 'Chilogrammi', 'Kilogramm');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'LT', 'Litri', 'Liter');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'ML', 'Millilitri', 'Milliliter');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('UNITA_MIS', 'PZ', 'Pezzi', 'Stück');

/* Types of supplier document (stored in documenti.TIPO, at most 3 characters). */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_DOC', 'DDT', 'Documento di trasporto', 'Lieferschein');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_DOC', 'FA', 'Fattura accompagnatoria', 'Begleitrechnung');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_DOC', 'FT', 'Fattura', 'Rechnung');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_DOC', 'RF', 'Ricevuta fiscale', 'Quittung');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_DOC', 'SC', 'Scontrino', 'Kassenbon');

/* Kinds of other use of stock (stored in righe.TIPO_USO, at most 3 characters). */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'DEG', 'Degustazione', 'Verkostung');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'INT', 'Uso interno', 'Eigenverbrauch');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'OMA', 'Omaggio', 'Geschenk');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'RES', 'Reso al fornitore', 'Rücksendung an den Lieferanten');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'ROT', 'Rottura o danneggiamento', 'Bruch oder Beschädigung');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('ALTRI_USI', 'SCA', 'Scaduto e smaltito', 'Abgelaufen und entsorgt');

/* States of ingredient goods (stored in stati_cat.STATO and righe.STATO, at most 3 characters). */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'CON', 'Congelato', 'Gefroren');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'FRE', 'Fresco', 'Frisch');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'LIQ', 'Liquido', 'Flüssig');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'PAS', 'In pasta', 'Pastenförmig');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'POL', 'In polvere', 'Pulverförmig');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'PST', 'Pastorizzato', 'Pasteurisiert');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'REF', 'Refrigerato', 'Gekühlt');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'SCI', 'Sciroppato', 'In Sirup');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'SEC', 'Secco', 'Getrocknet');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'SUR', 'Surgelato', 'Tiefgekühlt');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('STATI_ING', 'UHT', 'A lunga conservazione (UHT)', 'Haltbar (UHT)');

/* Types of category (stored in categorie.TIPO). */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_CAT', 'I', 'Ingredienti', 'Zutaten');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_CAT', 'R', 'Ricette', 'Rezepte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('TIPI_CAT', 'S', 'Stati ingredienti', 'Zutatenzustände');

/* Ingredient categories. 00 water, 01 milk and dairy and 10 to 14 fruit have a fixed */
/* meaning: the stock warnings leave water out, and the certification values count */
/* the milk and the fruit of a recipe by these codes. */
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('00', 'Acqua', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('01', 'Latte e derivati', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('02', 'Uova e ovoprodotti', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('03', 'Zuccheri e dolcificanti', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('04', 'Grassi vegetali', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('05', 'Cacao e cioccolato', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('06', 'Frutta a guscio e paste', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('07', 'Neutri, fibre e stabilizzanti', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('08', 'Basi e semilavorati', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('09', 'Aromi, spezie ed estratti', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('10', 'Frutta fresca', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('11', 'Frutti di bosco', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('12', 'Agrumi', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('13', 'Frutta esotica', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('14', 'Purea e polpa di frutta', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('20', 'Caffè, tè e infusi', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('21', 'Variegati e salse', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('22', 'Granelle, biscotti e decorazioni', 'I');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('30', 'Liquori e alcolici', 'I');

/* Recipe categories. */
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('CIO', 'Gelati al cioccolato', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('CRE', 'Creme a base latte', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('CRU', 'Creme all''uovo', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('FRL', 'Gelati alla frutta a base latte', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('NOC', 'Creme alla frutta a guscio', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('SAG', 'Sorbetti agli agrumi', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('SEM', 'Semifreddi', 'R');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('SOR', 'Sorbetti di frutta', 'R');

/* State categories: the states in which an ingredient may be loaded. */
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S01', 'Latticini freschi', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S02', 'Uova', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S03', 'Frutta fresca e surgelata', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S04', 'Prodotti secchi e in polvere', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S05', 'Liquidi e sciroppi', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S06', 'Paste e creme', 'S');
INSERT INTO categorie (CATEGORIA, DESCRIZIONE, TIPO) VALUES ('S07', 'Surgelati', 'S');

/* Balancing ranges of the recipe categories, percent of the mix: */
/* sugars, fats, proteins, lactose, other solids, total solids (minimum, maximum). */
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('CRE', 16, 22, 6, 10, 3, 4.5, 4.5, 6.5, 0.3, 3, 36, 42);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('CRU', 17, 22, 7, 12, 3.5, 5, 4, 6, 0.3, 3, 37, 43);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('CIO', 18, 24, 6, 11, 3.5, 5.5, 3.5, 6, 2, 8, 38, 45);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('NOC', 16, 21, 8, 14, 3.5, 6, 3.5, 6, 0.5, 4, 37, 44);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('FRL', 22, 28, 2, 6, 1.5, 3.5, 2, 4.5, 0.5, 3, 31, 38);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('SOR', 25, 32, 0, 1, 0, 1.5, 0, 0.5, 0.5, 4, 28, 35);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('SAG', 26, 32, 0, 1, 0, 1, 0, 0.5, 0.3, 3, 28, 34);
INSERT INTO parametri_bil (CATEGORIA, MIN_ZUCCHERI, MAX_ZUCCHERI, MIN_GRASSI, MAX_GRASSI, MIN_PROTEINE, MAX_PROTEINE, MIN_LATTOSIO, MAX_LATTOSIO, MIN_ALTRI_SOLIDI, MAX_ALTRI_SOLIDI, MIN_SECCO, MAX_SECCO) VALUES ('SEM', 20, 28, 12, 20, 3, 5, 3, 5, 0.3, 3, 40, 50);

/* Certification minimums of the recipe categories, percent: milk and dairy, egg yolk, */
/* milk solids non-fat, milk fat, fruit (0 means no requirement). */
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('CRE', 60, 0, 8, 3.5, 0);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('CRU', 55, 5, 7.5, 3.5, 0);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('CIO', 50, 0, 6.5, 3, 0);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('NOC', 55, 0, 7, 3, 0);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('FRL', 30, 0, 3, 1, 30);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('SOR', 0, 0, 0, 0, 40);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('SAG', 0, 0, 0, 0, 25);
INSERT INTO parametri_cat (CATEGORIA, LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA) VALUES ('SEM', 40, 3, 5, 8, 0);

/* States allowed by each state category. */
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S01', 'CON');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S01', 'FRE');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S01', 'PST');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S01', 'REF');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S01', 'UHT');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S02', 'CON');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S02', 'FRE');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S02', 'POL');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S02', 'PST');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S02', 'REF');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S03', 'CON');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S03', 'FRE');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S03', 'REF');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S03', 'SUR');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S04', 'POL');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S04', 'SEC');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S05', 'LIQ');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S05', 'REF');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S05', 'SCI');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S06', 'PAS');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S06', 'REF');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S07', 'CON');
INSERT INTO stati_cat (CATEGORIA, STATO) VALUES ('S07', 'SUR');

/* The category descriptions as a domain, keyed by category code. */
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '00', 'Acqua', 'Wasser');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '01', 'Latte e derivati', 'Milch und Milchprodukte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '02', 'Uova e ovoprodotti', 'Eier und Eiprodukte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '03', 'Zuccheri e dolcificanti', 'Zucker und Süßungsmittel');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '04', 'Grassi vegetali', 'Pflanzliche Fette');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '05', 'Cacao e cioccolato', 'Kakao und Schokolade');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '06', 'Frutta a guscio e paste', 'Schalenfrüchte und Nusspasten');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '07', 'Neutri, fibre e stabilizzanti', 'Bindemittel, Ballaststoffe und Stabilisatoren');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '08', 'Basi e semilavorati', 'Grundmischungen und Halbfabrikate');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '09', 'Aromi, spezie ed estratti', 'Aromen, Gewürze und Extrakte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '10', 'Frutta fresca', 'Frisches Obst');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '11', 'Frutti di bosco', 'Beeren');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '12', 'Agrumi', 'Zitrusfrüchte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '13', 'Frutta esotica', 'Exotische Früchte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '14', 'Purea e polpa di frutta', 'Fruchtpüree und Fruchtmark');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '20', 'Caffè, tè e infusi', 'Kaffee, Tee und Aufgüsse');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '21', 'Variegati e salse', 'Ripple-Soßen und Saucen');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '22', 'Granelle, biscotti e decorazioni', 'Krokant, Kekse und Dekorationen');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', '30', 'Liquori e alcolici', 'Liköre und Spirituosen');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'CIO', 'Gelati al cioccolato', 'Schokoladeneis');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'CRE', 'Creme a base latte', 'Milchcremeeis');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'CRU', 'Creme all''uovo', 'Eiercremeeis');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'FRL', 'Gelati alla frutta a base latte', 'Milchfruchteis');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'NOC', 'Creme alla frutta a guscio', 'Nusseis');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'SAG', 'Sorbetti agli agrumi', 'Zitrussorbets');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'SEM', 'Semifreddi', 'Halbgefrorenes');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'SOR', 'Sorbetti di frutta', 'Fruchtsorbets');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S01', 'Latticini freschi', 'Frische Milchprodukte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S02', 'Uova', 'Eier');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S03', 'Frutta fresca e surgelata', 'Frisches und tiefgekühltes Obst');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S04', 'Prodotti secchi e in polvere', 'Trocken- und Pulverprodukte');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S05', 'Liquidi e sciroppi', 'Flüssigkeiten und Sirupe');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S06', 'Paste e creme', 'Pasten und Cremes');
INSERT INTO domini (DOMINIO, VALORE, DESC_IT, DESC_TE) VALUES ('CATEGORIA', 'S07', 'Surgelati', 'Tiefkühlware');

COMMIT;

/* ===== Stock objects ===== */
/* The views carico_scarico, disponibilita and scarto_medio, the triggers that fill */
/* righe.SALDO_ID and the procedures "GetSaldo", "DaiInizioUtilizzo", "DaiProduzioni" */
/* and "DaiForniture" go between the two marker lines below. When they hold DDL, the */
/* last statement before the end marker is COMMIT; and the terminator is ";" again there. */
/* === Stock objects: begin === */
/* Stock kept by the database, written so that two desktops never meet on a shared figure. */
/* */
/* righe.SALDO_ID orders an article's movements in time: the document date "YYYY-MM-DD", "0" for a */
/* load and "1" for any other row (so the goods that arrive on a day can be used that same day), */
/* and the row ID padded with zeros to 20 digits. A document without a date sorts after every dated */
/* one ("9999-12-31"). */
/* */
/* Lots: loads fill a lot axis in SALDO_ID order; a consumption row takes the next stretch of the */
/* lots already arrived, oldest first, as far as they reach. What they cannot cover is charged to */
/* no lot (the stock goes negative and no later load is charged with it). Rows whose quantity is */
/* not above zero count for the stock only. */
/* */
/* The rows are the only truth. Beside them the database keeps, per article, figures that save */
/* reading the whole history: */
/* saldi_articolo: the totals (loaded, unloaded, production use and waste); */
/* saldi_blocco: one row per article and month: the state at the start of the month (stock, lots */
/* loaded, consumption allocated, quantity loaded) and the month's own effect (its stock change, its */
/* lots, its loaded quantity, and its effect on the lots still on hand D, which is */
/* D -> MAXVALUE (D + F_A, F_B)); */
/* saldi_riga: one row per document row with its month and the stock change from the start of the */
/* month to the end of the row. */
/* These three describe the committed rows as of the last consolidation, and only the consolidation */
/* writes them. A change of a row writes nothing shared: its triggers insert into saldi_delta one */
/* record per article and month it touches (the change of the totals, and the mark that the month */
/* must be read from its rows). Inserts never meet, so two desktops can post, change and delete */
/* rows of the same articles at the same time; each sees its own unsaved records and the records */
/* that others have saved, as it sees their rows. */
/* Every reader adds the visible saldi_delta records to the totals, and reads the running figures */
/* from the kept months up to the first month with a visible saldi_delta record, and from the rows */
/* from that month on. */
/* The consolidation (SALDI_CONSOLIDA) runs when a transaction that changed rows commits, and at */
/* the program's start: for each article with saldi_delta records it takes the article's */
/* saldi_articolo row (so that two consolidations of one article cannot overlap), folds the records */
/* it reads into the totals, deletes exactly those records, and recomputes their months from the */
/* rows and the start figures of the later months. A consolidation that meets another one gives */
/* way: its records stay and the next one folds them, and until then readers use the rows. */
CREATE SEQUENCE saldi_blocco_seq;
CREATE SEQUENCE saldi_delta_seq;
CREATE TABLE saldi_delta (
ID BIGINT NOT NULL,
ART_ID INTEGER NOT NULL,
MESE CHAR(7) NOT NULL,
D_CARICO NUMERIC(18,2) NOT NULL,
D_SCARICO NUMERIC(18,2) NOT NULL,
D_USO NUMERIC(18,2) NOT NULL,
D_SCARTO NUMERIC(18,2) NOT NULL,
CONSTRAINT pk_saldi_delta PRIMARY KEY (ID));
CREATE INDEX ix_saldi_delta_mese ON saldi_delta (ART_ID, MESE);
CREATE TABLE saldi_articolo (
ART_ID INTEGER NOT NULL,
CARICO NUMERIC(18,2) DEFAULT 0 NOT NULL,
SCARICO NUMERIC(18,2) DEFAULT 0 NOT NULL,
USO_PROD NUMERIC(18,2) DEFAULT 0 NOT NULL,
SCARTO_PROD NUMERIC(18,2) DEFAULT 0 NOT NULL,
CONSTRAINT pk_saldi_articolo PRIMARY KEY (ART_ID));
CREATE TABLE saldi_blocco (
ID INTEGER NOT NULL,
ART_ID INTEGER NOT NULL,
MESE CHAR(7) NOT NULL,
SALDO_INIZIO NUMERIC(18,2) DEFAULT 0 NOT NULL,
LOTTI_INIZIO NUMERIC(18,2) DEFAULT 0 NOT NULL,
ALLOC_INIZIO NUMERIC(18,2) DEFAULT 0 NOT NULL,
D_SALDO NUMERIC(18,2) DEFAULT 0 NOT NULL,
D_LOTTI NUMERIC(18,2) DEFAULT 0 NOT NULL,
F_A NUMERIC(18,2) DEFAULT 0 NOT NULL,
F_B NUMERIC(18,2) DEFAULT 0 NOT NULL,
CARICO_INIZIO NUMERIC(18,2) DEFAULT 0 NOT NULL,
D_CARICO NUMERIC(18,2) DEFAULT 0 NOT NULL,
DA_RICALCOLARE SMALLINT,
CONSTRAINT pk_saldi_blocco PRIMARY KEY (ID));
CREATE UNIQUE INDEX ix_saldi_blocco_mese ON saldi_blocco (ART_ID, MESE);
CREATE DESCENDING INDEX ix_saldi_blocco_mese_desc ON saldi_blocco (ART_ID, MESE);
CREATE TABLE saldi_riga (
RIGA_ID INTEGER NOT NULL,
ART_ID INTEGER NOT NULL,
SALDO_ID CHAR(31) NOT NULL,
CARICO SMALLINT NOT NULL,
QTA NUMERIC(18,2) NOT NULL,
BLOCCO_ID INTEGER NOT NULL,
SALDO_REL NUMERIC(18,2),
CONSTRAINT pk_saldi_riga PRIMARY KEY (RIGA_ID));
CREATE UNIQUE INDEX ix_saldi_riga_chiave ON saldi_riga (SALDO_ID);
CREATE DESCENDING INDEX ix_saldi_riga_ordine_desc ON saldi_riga (ART_ID, SALDO_ID);
CREATE INDEX ix_saldi_riga_blocco ON saldi_riga (BLOCCO_ID, SALDO_ID);
CREATE INDEX ix_righe_art_saldo ON righe (ART_ID, SALDO_ID);
COMMIT;
CREATE VIEW carico_scarico (ART_ID, CARICO, SCARICO, SALDO) AS
SELECT a.id,
CAST (COALESCE (s.carico, 0)
      + COALESCE ((SELECT SUM (d.d_carico) FROM saldi_delta d WHERE d.art_id = a.id), 0) AS NUMERIC(18,2)),
CAST (COALESCE (s.scarico, 0)
      + COALESCE ((SELECT SUM (d.d_scarico) FROM saldi_delta d WHERE d.art_id = a.id), 0) AS NUMERIC(18,2)),
CAST (COALESCE (s.carico, 0) - COALESCE (s.scarico, 0)
      + COALESCE ((SELECT SUM (d.d_carico - d.d_scarico) FROM saldi_delta d WHERE d.art_id = a.id), 0)
      AS NUMERIC(18,2))
FROM articoli a LEFT JOIN saldi_articolo s ON s.art_id = a.id;
CREATE VIEW disponibilita (ART_ID, QTA_DISPO) AS
SELECT a.id,
CAST (COALESCE (s.carico, 0) - COALESCE (s.scarico, 0)
      + COALESCE ((SELECT SUM (d.d_carico - d.d_scarico) FROM saldi_delta d WHERE d.art_id = a.id), 0)
      AS NUMERIC(18,2))
FROM articoli a LEFT JOIN saldi_articolo s ON s.art_id = a.id;
CREATE VIEW scarto_medio (ART_ID, PERC_SCARTO) AS
SELECT t.art_id, CAST (MINVALUE (100 * t.scarto / (t.uso + t.scarto), 99.99) AS NUMERIC(9,2))
FROM (SELECT a.id art_id,
             COALESCE (s.uso_prod, 0)
             + COALESCE ((SELECT SUM (d.d_uso) FROM saldi_delta d WHERE d.art_id = a.id), 0) uso,
             COALESCE (s.scarto_prod, 0)
             + COALESCE ((SELECT SUM (d.d_scarto) FROM saldi_delta d WHERE d.art_id = a.id), 0) scarto
        FROM articoli a LEFT JOIN saldi_articolo s ON s.art_id = a.id) t
WHERE t.uso + t.scarto > 0;
CREATE EXCEPTION saldi_concorrenza 'saldi_delta changed during consolidation';
COMMIT;
SET TERM ^ ;
/* Records a change of an article's rows in the month of a key: no shared record is written. */
CREATE PROCEDURE saldi_segna (ART INTEGER, CHIAVE CHAR(31),
    D_CARICO NUMERIC(18,2), D_SCARICO NUMERIC(18,2), D_USO NUMERIC(18,2), D_SCARTO NUMERIC(18,2))
AS
DECLARE x INTEGER;
BEGIN
  IF (art IS NULL OR chiave IS NULL) THEN
    EXIT;
  INSERT INTO saldi_delta (id, art_id, mese, d_carico, d_scarico, d_uso, d_scarto)
  VALUES (NEXT VALUE FOR saldi_delta_seq, :art, SUBSTRING (:chiave FROM 1 FOR 7),
          :d_carico, :d_scarico, :d_uso, :d_scarto);
  x = RDB$SET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_SALDI', '1');
END^
/* The first month of an article whose kept figures this transaction must not use: the first */
/* month with a saldi_delta record it can see (its own unsaved changes, or saved ones not yet */
/* consolidated). NULL when every kept figure of the article holds. */
CREATE PROCEDURE saldi_mese_sporco (ART INTEGER)
RETURNS (MESE CHAR(7))
AS
BEGIN
  mese = NULL;
  SELECT FIRST 1 mese FROM saldi_delta
   WHERE art_id = :art
   PLAN (saldi_delta ORDER ix_saldi_delta_mese)
   ORDER BY art_id, mese
    INTO :mese;
END^
/* The kept state of an article at the start of a month: stock, lots loaded, consumption allocated. */
/* Holds when no month before it has a visible saldi_delta record. */
CREATE PROCEDURE saldi_stato_prima (ART INTEGER, MESE CHAR(7))
RETURNS (SALDO NUMERIC(18,2), LOTTI NUMERIC(18,2), ALLOC NUMERIC(18,2))
AS
BEGIN
  saldo = 0;
  lotti = 0;
  alloc = 0;
  SELECT FIRST 1 saldo_inizio + d_saldo, lotti_inizio + d_lotti,
         lotti_inizio + d_lotti - MAXVALUE (lotti_inizio - alloc_inizio + f_a, f_b)
    FROM saldi_blocco
   WHERE art_id = :art AND mese < :mese
   PLAN (saldi_blocco ORDER ix_saldi_blocco_mese_desc)
   ORDER BY art_id DESC, mese DESC
    INTO :saldo, :lotti, :alloc;
END^
/* Folds an article's visible saldi_delta records into its kept figures. */
CREATE PROCEDURE saldi_consolida_articolo (ART INTEGER)
AS
DECLARE m CHAR(7);
DECLARE mm CHAR(7);
DECLARE da CHAR(7);
DECLARE i INTEGER;
DECLARE bid INTEGER;
DECLARE did BIGINT;
DECLARE dc NUMERIC(18,2) = 0;
DECLARE ds NUMERIC(18,2) = 0;
DECLARE du NUMERIC(18,2) = 0;
DECLARE dw NUMERIC(18,2) = 0;
DECLARE c NUMERIC(18,2);
DECLARE s NUMERIC(18,2);
DECLARE u NUMERIC(18,2);
DECLARE w NUMERIC(18,2);
DECLARE rid INTEGER;
DECLARE k CHAR(31);
DECLARE carico SMALLINT;
DECLARE qta NUMERIC(18,2);
DECLARE rel NUMERIC(18,2);
DECLARE dl NUMERIC(18,2);
DECLARE fa NUMERIC(18,2);
DECLARE fb NUMERIC(18,2);
DECLARE l NUMERIC(18,2);
DECLARE d NUMERIC(18,2);
DECLARE o_k CHAR(31);
DECLARE o_art INTEGER;
DECLARE o_carico SMALLINT;
DECLARE o_qta NUMERIC(18,2);
DECLARE o_bid INTEGER;
DECLARE o_rel NUMERIC(18,2);
DECLARE b_s NUMERIC(18,2);
DECLARE b_l NUMERIC(18,2);
DECLARE b_a NUMERIC(18,2);
DECLARE dcar NUMERIC(18,2);
DECLARE cs NUMERIC(18,2);
DECLARE b_c NUMERIC(18,2);
BEGIN
  /* Taking the totals row first keeps a second consolidation of this article out until this */
  /* transaction ends: the kept months and rows of an article have one writer at a time. */
  UPDATE saldi_articolo SET carico = carico WHERE art_id = :art;
  IF (ROW_COUNT = 0) THEN
    INSERT INTO saldi_articolo (art_id) VALUES (:art);
  da = NULL;
  FOR SELECT id, mese, d_carico, d_scarico, d_uso, d_scarto FROM saldi_delta
       WHERE art_id = :art
        INTO :did, :m, :c, :s, :u, :w
  DO
  BEGIN
    dc = dc + c;
    ds = ds + s;
    du = du + u;
    dw = dw + w;
    DELETE FROM saldi_delta WHERE id = :did;
    IF (ROW_COUNT <> 1) THEN
      EXCEPTION saldi_concorrenza;
    UPDATE saldi_blocco SET da_ricalcolare = 1 WHERE art_id = :art AND mese = :m;
    IF (ROW_COUNT = 0) THEN
    BEGIN
      /* A new month comes with the other months of its year, so that an article's months lie */
      /* together; their start figures are then recomputed from January. */
      i = 1;
      WHILE (i <= 12) DO
      BEGIN
        mm = SUBSTRING (m FROM 1 FOR 5) || LPAD (CAST (i AS VARCHAR(2)), 2, '0');
        IF (NOT EXISTS (SELECT 1 FROM saldi_blocco WHERE art_id = :art AND mese = :mm)) THEN
          INSERT INTO saldi_blocco (id, art_id, mese) VALUES (NEXT VALUE FOR saldi_blocco_seq, :art, :mm);
        i = i + 1;
      END
      UPDATE saldi_blocco SET da_ricalcolare = 1 WHERE art_id = :art AND mese = :m;
      m = SUBSTRING (m FROM 1 FOR 5) || '01';
    END
    IF (da IS NULL OR m < da) THEN
      da = m;
  END
  IF (da IS NULL) THEN
    EXIT;
  UPDATE saldi_articolo
     SET carico = carico + :dc, scarico = scarico + :ds, uso_prod = uso_prod + :du, scarto_prod = scarto_prod + :dw
   WHERE art_id = :art;

  /* Each marked month read again from its rows. */
  FOR SELECT id, mese FROM saldi_blocco
       WHERE art_id = :art AND da_ricalcolare IS NOT NULL
       PLAN (saldi_blocco INDEX (ix_saldi_blocco_mese))
        INTO :bid, :m
  DO
  BEGIN
    rel = 0;
    dl = 0;
    fa = 0;
    fb = 0;
    dcar = 0;
    FOR SELECT r.id, r.saldo_id, COALESCE (r.quantita, 0) FROM righe r
         WHERE r.art_id = :art AND r.saldo_id STARTING WITH :m
         PLAN (r ORDER ix_righe_art_saldo)
         ORDER BY r.art_id, r.saldo_id
          INTO :rid, :k, :qta
    DO
    BEGIN
      carico = IIF (SUBSTRING (k FROM 11 FOR 1) = '0', 1, 0);
      IF (carico = 1) THEN
      BEGIN
        rel = rel + qta;
        dcar = dcar + qta;
        IF (qta > 0) THEN
        BEGIN
          dl = dl + qta;
          fa = fa + qta;
          fb = fb + qta;
        END
      END
      ELSE
      BEGIN
        rel = rel - qta;
        IF (qta > 0) THEN
        BEGIN
          fa = fa - qta;
          fb = MAXVALUE (fb - qta, 0);
        END
      END
      o_art = NULL;
      SELECT art_id, saldo_id, carico, qta, blocco_id, saldo_rel FROM saldi_riga WHERE riga_id = :rid
        INTO :o_art, :o_k, :o_carico, :o_qta, :o_bid, :o_rel;
      IF (o_art IS NULL) THEN
        INSERT INTO saldi_riga (riga_id, art_id, saldo_id, carico, qta, blocco_id, saldo_rel)
        VALUES (:rid, :art, :k, :carico, :qta, :bid, :rel);
      ELSE IF (o_art <> art OR o_k <> k OR o_carico <> carico OR o_qta <> qta OR o_bid <> bid
               OR o_rel IS DISTINCT FROM rel) THEN
        UPDATE saldi_riga
           SET art_id = :art, saldo_id = :k, carico = :carico, qta = :qta, blocco_id = :bid, saldo_rel = :rel
         WHERE riga_id = :rid;
    END
    /* Rows that left the month (deleted, moved to another date or article). */
    DELETE FROM saldi_riga s
     WHERE s.blocco_id = :bid
       AND NOT EXISTS (SELECT 1 FROM righe r WHERE r.id = s.riga_id AND r.art_id = :art AND r.saldo_id = s.saldo_id);
    UPDATE saldi_blocco SET d_saldo = :rel, d_lotti = :dl, f_a = :fa, f_b = :fb, d_carico = :dcar,
                            da_ricalcolare = NULL
     WHERE id = :bid;
  END

  /* Start figures of the months from the first changed one on. */
  s = 0;
  l = 0;
  d = 0;
  cs = 0;
  SELECT FIRST 1 saldo_inizio + d_saldo, lotti_inizio + d_lotti,
         MAXVALUE (lotti_inizio - alloc_inizio + f_a, f_b), carico_inizio + d_carico
    FROM saldi_blocco
   WHERE art_id = :art AND mese < :da
   PLAN (saldi_blocco ORDER ix_saldi_blocco_mese_desc)
   ORDER BY art_id DESC, mese DESC
    INTO :s, :l, :d, :cs;
  FOR SELECT saldo_inizio, lotti_inizio, alloc_inizio, d_saldo, d_lotti, f_a, f_b, carico_inizio, d_carico
        FROM saldi_blocco
       WHERE art_id = :art AND mese >= :da
       PLAN (saldi_blocco ORDER ix_saldi_blocco_mese)
       ORDER BY art_id, mese
        INTO :b_s, :b_l, :b_a, :rel, :dl, :fa, :fb, :b_c, :dcar
  AS CURSOR b
  DO
  BEGIN
    IF (b_s <> s OR b_l <> l OR b_a <> l - d OR b_c <> cs) THEN
      UPDATE saldi_blocco SET saldo_inizio = :s, lotti_inizio = :l, alloc_inizio = :l - :d, carico_inizio = :cs
       WHERE CURRENT OF b;
    s = s + rel;
    l = l + dl;
    d = MAXVALUE (d + fa, fb);
    cs = cs + dcar;
  END
END^
/* Consolidates every article with visible saldi_delta records. An article that another */
/* consolidation holds is left as it is: its records stay visible and are folded later. */
CREATE PROCEDURE saldi_consolida
AS
DECLARE art INTEGER;
DECLARE x INTEGER;
BEGIN
  FOR SELECT DISTINCT art_id FROM saldi_delta INTO :art DO
  BEGIN
    EXECUTE PROCEDURE saldi_consolida_articolo (:art);
    WHEN ANY DO
    BEGIN
      x = 0;
    END
  END
  x = RDB$SET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_SALDI', NULL);
END^
CREATE TRIGGER saldi_al_commit ACTIVE ON TRANSACTION COMMIT POSITION 0
AS
BEGIN
  IF (RDB$GET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_SALDI') IS NOT NULL) THEN
    EXECUTE PROCEDURE saldi_consolida;
END^
CREATE TRIGGER righe_saldo_id FOR righe ACTIVE BEFORE INSERT OR UPDATE POSITION 0
AS
DECLARE d DATE;
DECLARE g CHAR(1);
BEGIN
  SELECT data, genere FROM documenti WHERE id = NEW.doc_id INTO :d, :g;
  NEW.saldo_id = COALESCE (CAST (d AS VARCHAR(10)), '9999-12-31') || IIF (g = 'C', '0', '1')
                 || LPAD (CAST (NEW.id AS VARCHAR(20)), 20, '0');
END^
CREATE TRIGGER righe_saldi_ins FOR righe ACTIVE AFTER INSERT POSITION 0
AS
DECLARE g CHAR(1);
DECLARE q NUMERIC(18,2);
BEGIN
  SELECT genere FROM documenti WHERE id = NEW.doc_id INTO :g;
  q = COALESCE (NEW.quantita, 0);
  EXECUTE PROCEDURE saldi_segna (NEW.art_id, NEW.saldo_id, IIF (g = 'C', q, 0), IIF (g = 'C', 0, q),
      IIF (g = 'P', COALESCE (NEW.qta_uso, 0), 0), IIF (g = 'P', COALESCE (NEW.qta_scarto, 0), 0));
END^
/* The kind a row had before comes from its document, or, while a document's kind is being */
/* changed, from the value its trigger leaves in BRIVOLA_GENERE_PRIMA ("id:kind"). */
CREATE TRIGGER righe_saldi_upd FOR righe ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE g CHAR(1);
DECLARE og CHAR(1);
DECLARE prima VARCHAR(40);
DECLARE q NUMERIC(18,2);
DECLARE oq NUMERIC(18,2);
BEGIN
  SELECT genere FROM documenti WHERE id = NEW.doc_id INTO :g;
  og = g;
  IF (OLD.doc_id IS DISTINCT FROM NEW.doc_id) THEN
    SELECT genere FROM documenti WHERE id = OLD.doc_id INTO :og;
  prima = RDB$GET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_GENERE_PRIMA');
  IF (prima IS NOT NULL AND prima STARTING WITH OLD.doc_id || ':') THEN
    og = RIGHT (prima, 1);
  IF (OLD.art_id IS NOT DISTINCT FROM NEW.art_id AND OLD.saldo_id IS NOT DISTINCT FROM NEW.saldo_id
      AND og IS NOT DISTINCT FROM g AND OLD.quantita IS NOT DISTINCT FROM NEW.quantita
      AND OLD.qta_uso IS NOT DISTINCT FROM NEW.qta_uso AND OLD.qta_scarto IS NOT DISTINCT FROM NEW.qta_scarto) THEN
    EXIT;
  oq = COALESCE (OLD.quantita, 0);
  q = COALESCE (NEW.quantita, 0);
  EXECUTE PROCEDURE saldi_segna (OLD.art_id, OLD.saldo_id, IIF (og = 'C', -oq, 0), IIF (og = 'C', 0, -oq),
      IIF (og = 'P', -COALESCE (OLD.qta_uso, 0), 0), IIF (og = 'P', -COALESCE (OLD.qta_scarto, 0), 0));
  EXECUTE PROCEDURE saldi_segna (NEW.art_id, NEW.saldo_id, IIF (g = 'C', q, 0), IIF (g = 'C', 0, q),
      IIF (g = 'P', COALESCE (NEW.qta_uso, 0), 0), IIF (g = 'P', COALESCE (NEW.qta_scarto, 0), 0));
END^
CREATE TRIGGER righe_saldi_del FOR righe ACTIVE AFTER DELETE POSITION 0
AS
DECLARE g CHAR(1);
DECLARE q NUMERIC(18,2);
BEGIN
  SELECT genere FROM documenti WHERE id = OLD.doc_id INTO :g;
  q = COALESCE (OLD.quantita, 0);
  EXECUTE PROCEDURE saldi_segna (OLD.art_id, OLD.saldo_id, IIF (g = 'C', -q, 0), IIF (g = 'C', 0, -q),
      IIF (g = 'P', -COALESCE (OLD.qta_uso, 0), 0), IIF (g = 'P', -COALESCE (OLD.qta_scarto, 0), 0));
END^
/* A document's rows go before the document, while its kind can still be read. */
CREATE TRIGGER documenti_righe_del FOR documenti ACTIVE BEFORE DELETE POSITION 0
AS
BEGIN
  DELETE FROM righe WHERE doc_id = OLD.id;
END^
CREATE TRIGGER documenti_saldi FOR documenti ACTIVE AFTER UPDATE POSITION 0
AS
DECLARE x INTEGER;
BEGIN
  IF (NEW.data IS DISTINCT FROM OLD.data OR NEW.genere IS DISTINCT FROM OLD.genere) THEN
  BEGIN
    x = RDB$SET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_GENERE_PRIMA', OLD.id || ':' || COALESCE (OLD.genere, ' '));
    UPDATE righe SET doc_id = doc_id WHERE doc_id = NEW.id;
    x = RDB$SET_CONTEXT ('USER_TRANSACTION', 'BRIVOLA_GENERE_PRIMA', NULL);
  END
END^
CREATE PROCEDURE "GetSaldo" (ART_ID INTEGER, SALDO_ID VARCHAR(31))
RETURNS (SALDO NUMERIC(18,2))
AS
DECLARE dm CHAR(7);
DECLARE l NUMERIC(18,2);
DECLARE a NUMERIC(18,2);
BEGIN
  /* saldi_mese_sporco, written out: this runs once for every row of the longest lists. */
  dm = NULL;
  SELECT FIRST 1 mese FROM saldi_delta
   WHERE art_id = :art_id
   PLAN (saldi_delta ORDER ix_saldi_delta_mese)
   ORDER BY art_id, mese
    INTO :dm;
  IF (dm IS NULL OR SUBSTRING (:saldo_id FROM 1 FOR 7) < dm) THEN
  BEGIN
    SELECT b.saldo_inizio + r.saldo_rel
      FROM saldi_riga r JOIN saldi_blocco b ON b.id = r.blocco_id
     WHERE r.saldo_id = :saldo_id AND r.art_id = :art_id
     PLAN JOIN (r INDEX (ix_saldi_riga_chiave), b INDEX (pk_saldi_blocco))
      INTO :saldo;
    IF (ROW_COUNT = 0) THEN
    BEGIN
      saldo = 0;
      SELECT FIRST 1 b.saldo_inizio + r.saldo_rel
        FROM saldi_riga r JOIN saldi_blocco b ON b.id = r.blocco_id
       WHERE r.art_id = :art_id AND r.saldo_id <= :saldo_id
       PLAN JOIN (r ORDER ix_saldi_riga_ordine_desc, b INDEX (pk_saldi_blocco))
       ORDER BY r.art_id DESC, r.saldo_id DESC
        INTO :saldo;
    END
  END
  ELSE
  BEGIN
    EXECUTE PROCEDURE saldi_stato_prima (:art_id, :dm) RETURNING_VALUES :saldo, :l, :a;
    saldo = saldo + COALESCE ((SELECT SUM (IIF (SUBSTRING (r.saldo_id FROM 11 FOR 1) = '0', 1, -1)
                                           * COALESCE (r.quantita, 0))
                                 FROM righe r
                                WHERE r.art_id = :art_id AND r.saldo_id >= :dm AND r.saldo_id <= :saldo_id), 0);
  END
  SUSPEND;
END^
/* Lots loaded before a key: the loads of the article with a smaller SALDO_ID. DM is the */
/* article's first month that must be read from the rows (saldi_mese_sporco). */
CREATE PROCEDURE saldi_lotti_prima (ART INTEGER, CHIAVE CHAR(31), DM CHAR(7))
RETURNS (LOTTI NUMERIC(18,2))
AS
DECLARE bid INTEGER;
DECLARE k CHAR(31);
DECLARE carico SMALLINT;
DECLARE qta NUMERIC(18,2);
DECLARE s NUMERIC(18,2);
DECLARE a NUMERIC(18,2);
BEGIN
  lotti = 0;
  IF (dm IS NOT NULL AND SUBSTRING (chiave FROM 1 FOR 7) >= dm) THEN
  BEGIN
    EXECUTE PROCEDURE saldi_stato_prima (:art, :dm) RETURNING_VALUES :s, :lotti, :a;
    lotti = lotti + COALESCE ((SELECT SUM (r.quantita) FROM righe r
                                WHERE r.art_id = :art AND r.saldo_id >= :dm AND r.saldo_id < :chiave
                                  AND SUBSTRING (r.saldo_id FROM 11 FOR 1) = '0' AND r.quantita > 0), 0);
    EXIT;
  END
  bid = NULL;
  SELECT FIRST 1 r.blocco_id, r.saldo_id FROM saldi_riga r
   WHERE r.art_id = :art AND r.saldo_id < :chiave
   PLAN (r ORDER ix_saldi_riga_ordine_desc)
   ORDER BY r.art_id DESC, r.saldo_id DESC
    INTO :bid, :k;
  IF (bid IS NULL) THEN
    EXIT;
  SELECT lotti_inizio FROM saldi_blocco WHERE id = :bid INTO :lotti;
  FOR SELECT carico, qta FROM saldi_riga
       WHERE blocco_id = :bid AND saldo_id <= :k
       PLAN (saldi_riga ORDER ix_saldi_riga_blocco)
       ORDER BY blocco_id, saldo_id
        INTO :carico, :qta
  DO
    IF (carico = 1 AND qta > 0) THEN
      lotti = lotti + qta;
END^
/* The consumption rows of an article from the month of a key on, with the stretch of the lot */
/* axis each one takes: [A0, A1). Kept months that end before position DA are skipped, and the */
/* walk stops at the first row that reaches position FINO. From month DM on the rows are read. */
CREATE PROCEDURE saldi_consumi (ART INTEGER, CHIAVE CHAR(31), DA NUMERIC(18,2), FINO NUMERIC(18,2), DM CHAR(7))
RETURNS (RIGA_ID INTEGER, SALDO_ID CHAR(31), A0 NUMERIC(18,2), A1 NUMERIC(18,2))
AS
DECLARE bid INTEGER;
DECLARE l NUMERIC(18,2);
DECLARE a NUMERIC(18,2);
DECLARE s NUMERIC(18,2);
DECLARE dl NUMERIC(18,2);
DECLARE fa NUMERIC(18,2);
DECLARE fb NUMERIC(18,2);
DECLARE carico SMALLINT;
DECLARE qta NUMERIC(18,2);
DECLARE fine SMALLINT = 0;
BEGIN
  IF (dm IS NULL OR SUBSTRING (chiave FROM 1 FOR 7) < dm) THEN
  BEGIN
    mesi:
    FOR SELECT id, lotti_inizio, alloc_inizio, d_lotti, f_a, f_b FROM saldi_blocco
         WHERE art_id = :art AND mese >= SUBSTRING (:chiave FROM 1 FOR 7) AND (:dm IS NULL OR mese < :dm)
         PLAN (saldi_blocco ORDER ix_saldi_blocco_mese)
         ORDER BY art_id, mese
          INTO :bid, :l, :a, :dl, :fa, :fb
    DO
    BEGIN
      IF (a >= fino) THEN
      BEGIN
        fine = 1;
        LEAVE mesi;
      END
      IF (l + dl - MAXVALUE (l - a + fa, fb) > da) THEN
      BEGIN
        FOR SELECT riga_id, saldo_id, carico, qta FROM saldi_riga
             WHERE blocco_id = :bid
             PLAN (saldi_riga ORDER ix_saldi_riga_blocco)
             ORDER BY blocco_id, saldo_id
              INTO :riga_id, :saldo_id, :carico, :qta
        DO
        BEGIN
          IF (qta > 0) THEN
          BEGIN
            IF (carico = 1) THEN
              l = l + qta;
            ELSE IF (l > a) THEN
            BEGIN
              a0 = a;
              a = a + MINVALUE (qta, l - a);
              a1 = a;
              IF (a1 > da) THEN
                SUSPEND;
              IF (a1 >= fino) THEN
              BEGIN
                fine = 1;
                LEAVE;
              END
            END
          END
        END
        IF (fine = 1) THEN
          LEAVE mesi;
      END
    END
  END
  IF (fine = 0 AND dm IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE saldi_stato_prima (:art, :dm) RETURNING_VALUES :s, :l, :a;
    IF (a < fino) THEN
      FOR SELECT r.id, r.saldo_id, COALESCE (r.quantita, 0) FROM righe r
           WHERE r.art_id = :art AND r.saldo_id >= :dm
           PLAN (r ORDER ix_righe_art_saldo)
           ORDER BY r.art_id, r.saldo_id
            INTO :riga_id, :saldo_id, :qta
      DO
      BEGIN
        IF (qta > 0) THEN
        BEGIN
          IF (SUBSTRING (saldo_id FROM 11 FOR 1) = '0') THEN
            l = l + qta;
          ELSE IF (l > a) THEN
          BEGIN
            a0 = a;
            a = a + MINVALUE (qta, l - a);
            a1 = a;
            IF (a1 > da) THEN
              SUSPEND;
            IF (a1 >= fino) THEN
              LEAVE;
          END
        END
      END
  END
END^
CREATE PROCEDURE "DaiInizioUtilizzo" (ART_ID INTEGER, SALDO_ID VARCHAR(31), QUANTITA NUMERIC(18,2))
RETURNS (INIZIO_UTILIZZO DATE, FINE_UTILIZZO DATE)
AS
DECLARE dm CHAR(7);
DECLARE da NUMERIC(18,2);
DECLARE fino NUMERIC(18,2);
DECLARE k CHAR(31);
DECLARE a1 NUMERIC(18,2);
BEGIN
  inizio_utilizzo = NULL;
  fine_utilizzo = NULL;
  IF (quantita > 0) THEN
  BEGIN
    EXECUTE PROCEDURE saldi_mese_sporco (:art_id) RETURNING_VALUES :dm;
    EXECUTE PROCEDURE saldi_lotti_prima (:art_id, :saldo_id, :dm) RETURNING_VALUES :da;
    fino = da + quantita;
    FOR SELECT saldo_id, a1 FROM saldi_consumi (:art_id, :saldo_id, :da, :fino, :dm) INTO :k, :a1 DO
    BEGIN
      IF (inizio_utilizzo IS NULL) THEN
        inizio_utilizzo = CAST (SUBSTRING (k FROM 1 FOR 10) AS DATE);
      IF (a1 >= fino) THEN
        fine_utilizzo = CAST (SUBSTRING (k FROM 1 FOR 10) AS DATE);
    END
  END
  SUSPEND;
END^
CREATE PROCEDURE "DaiProduzioni" (ID_RIGA INTEGER)
RETURNS (PROD_ID_O INTEGER, QTA_O NUMERIC(9,2))
AS
DECLARE art INTEGER;
DECLARE k CHAR(31);
DECLARE qta NUMERIC(18,2);
DECLARE dm CHAR(7);
DECLARE da NUMERIC(18,2);
DECLARE fino NUMERIC(18,2);
DECLARE a0 NUMERIC(18,2);
DECLARE a1 NUMERIC(18,2);
BEGIN
  SELECT art_id, saldo_id, COALESCE (quantita, 0) FROM righe WHERE id = :id_riga INTO :art, :k, :qta;
  IF (art IS NULL OR SUBSTRING (k FROM 11 FOR 1) <> '0' OR qta <= 0) THEN
    EXIT;
  EXECUTE PROCEDURE saldi_mese_sporco (:art) RETURNING_VALUES :dm;
  EXECUTE PROCEDURE saldi_lotti_prima (:art, :k, :dm) RETURNING_VALUES :da;
  fino = da + qta;
  FOR SELECT riga_id, a0, a1 FROM saldi_consumi (:art, :k, :da, :fino, :dm) INTO :prod_id_o, :a0, :a1 DO
  BEGIN
    qta_o = MINVALUE (a1, fino) - MAXVALUE (a0, da);
    SUSPEND;
  END
END^
/* The stretch of the lot axis a consumption row takes (from its month's state and the month's */
/* rows before it), then the loads that hold that stretch, from the first month whose lots reach */
/* past its start. */
CREATE PROCEDURE "DaiForniture" (ID_RIGA INTEGER)
RETURNS (FORN_ID_O INTEGER, QTA_O NUMERIC(9,2))
AS
DECLARE art INTEGER;
DECLARE k CHAR(31);
DECLARE qta NUMERIC(18,2);
DECLARE dm CHAR(7);
DECLARE bid INTEGER;
DECLARE l NUMERIC(18,2);
DECLARE a NUMERIC(18,2);
DECLARE s NUMERIC(18,2);
DECLARE dl NUMERIC(18,2);
DECLARE a0 NUMERIC(18,2);
DECLARE a1 NUMERIC(18,2);
DECLARE l0 NUMERIC(18,2);
DECLARE c SMALLINT;
DECLARE x NUMERIC(18,2);
DECLARE rk CHAR(31);
DECLARE r INTEGER;
DECLARE fine SMALLINT = 0;
BEGIN
  SELECT art_id, saldo_id, COALESCE (quantita, 0) FROM righe WHERE id = :id_riga INTO :art, :k, :qta;
  IF (art IS NULL OR SUBSTRING (k FROM 11 FOR 1) = '0' OR qta <= 0) THEN
    EXIT;
  EXECUTE PROCEDURE saldi_mese_sporco (:art) RETURNING_VALUES :dm;
  IF (dm IS NULL OR SUBSTRING (k FROM 1 FOR 7) < dm) THEN
  BEGIN
    SELECT blocco_id FROM saldi_riga WHERE riga_id = :id_riga INTO :bid;
    SELECT lotti_inizio, alloc_inizio FROM saldi_blocco WHERE id = :bid INTO :l, :a;
    FOR SELECT carico, qta FROM saldi_riga
         WHERE blocco_id = :bid AND saldo_id < :k
         PLAN (saldi_riga ORDER ix_saldi_riga_blocco)
         ORDER BY blocco_id, saldo_id
          INTO :c, :x
    DO
      IF (x > 0) THEN
      BEGIN
        IF (c = 1) THEN
          l = l + x;
        ELSE IF (l > a) THEN
          a = a + MINVALUE (x, l - a);
      END
  END
  ELSE
  BEGIN
    EXECUTE PROCEDURE saldi_stato_prima (:art, :dm) RETURNING_VALUES :s, :l, :a;
    FOR SELECT saldo_id, COALESCE (quantita, 0) FROM righe
         WHERE art_id = :art AND saldo_id >= :dm AND saldo_id < :k
         PLAN (righe ORDER ix_righe_art_saldo)
         ORDER BY art_id, saldo_id
          INTO :rk, :x
    DO
      IF (x > 0) THEN
      BEGIN
        IF (SUBSTRING (rk FROM 11 FOR 1) = '0') THEN
          l = l + x;
        ELSE IF (l > a) THEN
          a = a + MINVALUE (x, l - a);
      END
  END
  IF (l IS NULL OR a IS NULL OR l <= a) THEN
    EXIT;
  a0 = a;
  a1 = a + MINVALUE (qta, l - a);
  mesi:
  FOR SELECT id, lotti_inizio, d_lotti FROM saldi_blocco
       WHERE art_id = :art AND (:dm IS NULL OR mese < :dm)
       PLAN (saldi_blocco ORDER ix_saldi_blocco_mese)
       ORDER BY art_id, mese
        INTO :bid, :l, :dl
  DO
  BEGIN
    IF (l + dl > a0) THEN
    BEGIN
      FOR SELECT riga_id, carico, qta FROM saldi_riga
           WHERE blocco_id = :bid
           PLAN (saldi_riga ORDER ix_saldi_riga_blocco)
           ORDER BY blocco_id, saldo_id
            INTO :r, :c, :x
      DO
      BEGIN
        IF (c = 1 AND x > 0) THEN
        BEGIN
          l0 = l;
          l = l + x;
          IF (l > a0) THEN
          BEGIN
            forn_id_o = r;
            qta_o = MINVALUE (l, a1) - MAXVALUE (l0, a0);
            SUSPEND;
            IF (l >= a1) THEN
            BEGIN
              fine = 1;
              LEAVE;
            END
          END
        END
      END
      IF (fine = 1) THEN
        LEAVE mesi;
    END
  END
  IF (fine = 0 AND dm IS NOT NULL) THEN
  BEGIN
    EXECUTE PROCEDURE saldi_stato_prima (:art, :dm) RETURNING_VALUES :s, :l, :a;
    FOR SELECT id, saldo_id, COALESCE (quantita, 0) FROM righe
         WHERE art_id = :art AND saldo_id >= :dm AND saldo_id < :k
         PLAN (righe ORDER ix_righe_art_saldo)
         ORDER BY art_id, saldo_id
          INTO :r, :rk, :x
    DO
      IF (SUBSTRING (rk FROM 11 FOR 1) = '0' AND x > 0) THEN
      BEGIN
        l0 = l;
        l = l + x;
        IF (l > a0) THEN
        BEGIN
          forn_id_o = r;
          qta_o = MINVALUE (l, a1) - MAXVALUE (l0, a0);
          SUSPEND;
          IF (l >= a1) THEN
            LEAVE;
        END
      END
  END
END^
/* The warehouse at a date: for every article the quantity loaded, the quantity unloaded and the */
/* stock over the rows of the documents dated up to AL (none when AL is NULL; documents without a */
/* date never count). The kept figures give the state at the start of AL's month, or of the */
/* article's first month with a visible saldi_delta record when that is earlier; the rows from */
/* there to AL are read from righe. */
CREATE PROCEDURE "GetMagazzino" (AL DATE)
RETURNS (ART_ID INTEGER, CARICO NUMERIC(18,2), SCARICO NUMERIC(18,2), SALDO NUMERIC(18,2))
AS
DECLARE m CHAR(7);
DECLARE da CHAR(7);
DECLARE dm CHAR(7);
DECLARE fino VARCHAR(11);
DECLARE c NUMERIC(18,2);
DECLARE s NUMERIC(18,2);
BEGIN
  IF (al IS NOT NULL) THEN
  BEGIN
    m = SUBSTRING (CAST (al AS VARCHAR(10)) FROM 1 FOR 7);
    /* Every key of AL (loads "0", other rows "1") is below it, every key of a later day above. */
    fino = CAST (al AS VARCHAR(10)) || '2';
  END
  FOR SELECT id FROM articoli INTO :art_id DO
  BEGIN
    carico = 0;
    saldo = 0;
    IF (al IS NOT NULL) THEN
    BEGIN
      dm = NULL;
      SELECT FIRST 1 mese FROM saldi_delta
       WHERE art_id = :art_id
       PLAN (saldi_delta ORDER ix_saldi_delta_mese)
       ORDER BY art_id, mese
        INTO :dm;
      da = m;
      IF (dm IS NOT NULL AND dm < m) THEN
        da = dm;
      SELECT FIRST 1 carico_inizio + d_carico, saldo_inizio + d_saldo
        FROM saldi_blocco
       WHERE art_id = :art_id AND mese < :da
       PLAN (saldi_blocco ORDER ix_saldi_blocco_mese_desc)
       ORDER BY art_id DESC, mese DESC
        INTO :carico, :saldo;
      c = NULL;
      s = NULL;
      /* Keys of documents without a date begin with 9999-12-31 too: the document tells them apart. */
      SELECT SUM (IIF (SUBSTRING (r.saldo_id FROM 11 FOR 1) = '0', COALESCE (r.quantita, 0), 0)),
             SUM (IIF (SUBSTRING (r.saldo_id FROM 11 FOR 1) = '0', 1, -1) * COALESCE (r.quantita, 0))
        FROM righe r
       WHERE r.art_id = :art_id AND r.saldo_id >= :da AND r.saldo_id < :fino
         AND (r.saldo_id < '9999-12-31'
              OR EXISTS (SELECT 1 FROM documenti d WHERE d.id = r.doc_id AND d.data IS NOT NULL))
       PLAN (r INDEX (ix_righe_art_saldo))
        INTO :c, :s;
      carico = carico + COALESCE (c, 0);
      saldo = saldo + COALESCE (s, 0);
    END
    scarico = carico - saldo;
    SUSPEND;
  END
END^
SET TERM ; ^
COMMIT;
/* === Stock objects: end === */

/* ===== Version and installation settings ===== */

/* The settings row: company name, VAT number and certification code are set when the */
/* installation is prepared, the recipe password is empty (no password). */
INSERT INTO codici (CODICE_CERT, PASS_RIC, IDENTIFICATIVO, PIVA) VALUES (NULL, NULL, '', '');

/* The schema version comes last, so that a database is at 1.13 only once all of the above is in. */
INSERT INTO dummy (VERSION) VALUES ('1.13');

COMMIT;
