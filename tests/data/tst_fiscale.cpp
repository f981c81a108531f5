// The two tax-identifier checks as tables of cases.
#include "data/Fiscale.h"

#include <QTest>

// Each check is driven by its _data table: QFETCH takes one row's input and expected verdict, and
// the test compares the function's answer with it.
class TstFiscale : public QObject {
    Q_OBJECT
private slots:
    void partitaIva_data()
    {
        QTest::addColumn<QString>("vat");
        QTest::addColumn<bool>("valid");
        // Worked case: odd places 1, 3, 5, 7, 0 sum to 16; even places 2, 4, 6, 0, 1, doubled with
        // their digits summed, give 4+8+3+0+2 = 17; the total 33 leaves 3, and 10−3 gives the
        // check digit 7.
        QTest::newRow("check sum 33, digit 7") << "12345670017" << true;
        QTest::newRow("wrong check digit") << "12345670018" << false;
        // Places eight to ten hold the office code: these rows refuse 000 and 122 and accept 121
        // and 999.
        QTest::newRow("office 000") << "12345670009" << false;
        QTest::newRow("office 122") << "12345671221" << false;
        QTest::newRow("office 121") << "12345671213" << true;
        QTest::newRow("office 999") << "12345679992" << true;
        QTest::newRow("first seven digits zero") << "00000000000" << false;
        QTest::newRow("first seven zero, office 001") << "00000000011" << false;
        QTest::newRow("sum multiple of ten gives 0") << "12345640010" << true;
        QTest::newRow("real company number") << "00743110157" << true;
        // Only exactly eleven digits pass: other lengths, a letter, a blank and the empty string
        // all fail.
        QTest::newRow("ten digits") << "1234567001" << false;
        QTest::newRow("twelve digits") << "123456700170" << false;
        QTest::newRow("a letter") << "1234567A017" << false;
        QTest::newRow("blank") << "12345 70017" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("demo workshop") << "03764180364" << true;
        QTest::newRow("published example") << "02839750995" << true;
    }
    void partitaIva()
    {
        QFETCH(QString, vat);
        QFETCH(bool, valid);
        QCOMPARE(CheckPartitaIva(vat), valid);
    }

    void codiceFiscale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Counting A as 0, the remainder 8 gives the ninth letter, I; the next row's J is one
        // letter off and fails.
        QTest::newRow("check sum 8, letter I") << "AAAAAA00A00A000I" << true;
        QTest::newRow("wrong check letter") << "AAAAAA00A00A000J" << false;
        // Place nine holds the month letter, and F is not accepted there.
        QTest::newRow("F is not a month") << "AAAAAA00F00A000I" << false;
        QTest::newRow("published example Rossi") << "RSSMRA85T10A562S" << true;
        QTest::newRow("published example Mattei") << "MRTMTT25D09F205Z" << true;
        QTest::newRow("lower case") << "rssmra85t10a562s" << false;
        QTest::newRow("fifteen characters") << "RSSMRA85T10A562" << false;
        QTest::newRow("seventeen characters") << "RSSMRA85T10A562SS" << false;
        // Homonym codes: digits replaced by L M N P Q R S T U V, the check letter computed as written.
        QTest::newRow("homonym, last digit replaced") << "RSSMRA85T10A56NH" << true;
        QTest::newRow("homonym, year replaced") << "RSSMRAURT10A562B" << true;
        QTest::newRow("homonym, every digit replaced") << "RSSMRAURTMLALSNH" << true;
        QTest::newRow("homonym, position 7 replaced") << "RSSMRAL5T10A562D" << true;
        // Same characters as the position-7 row, but with the check letter of the code before the
        // replacement, so the check no longer matches.
        QTest::newRow("homonym with the unreplaced check letter") << "RSSMRAL5T10A562S" << false;
        // A digit place accepts only a digit or one of the replacement letters; A is neither.
        QTest::newRow("a letter outside the replacements in a digit place") << "RSSMRAA5T10A562S" << false;
        // Place twelve and the name places must hold letters, so a digit in either one fails.
        QTest::newRow("digit in position 12") << "RSSMRA85T1005620" << false;
        QTest::newRow("digit in a name place") << "RSSMR185T10A562S" << false;
        QTest::newRow("empty") << "" << false;
    }
    void codiceFiscale()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(CheckCodiceFiscale(code), valid);
    }
};

QTEST_GUILESS_MAIN(TstFiscale)
#include "tst_fiscale.moc"
