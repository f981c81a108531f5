// The dialogs and menus the program borrows from Qt speak Italian once the program's language is
// installed, and the locale writes dates and numbers the Italian way.
#include "ui/Italiano.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Collects a dialog's visible wording: the text of every push button and then every label among
// its descendants, with the '&' mnemonic markers removed so "&Annulla" compares equal to
// "Annulla".
QStringList texts(QWidget *w)
{
    QStringList out;
    for (auto *b : w->findChildren<QPushButton *>())
        out << b->text().remove(QLatin1Char('&'));
    for (auto *l : w->findChildren<QLabel *>())
        out << l->text().remove(QLatin1Char('&'));
    return out;
}

void screenshot(QWidget *w, const QString &name)
{
    // Screenshots are taken only when BRIVOLA_SCREENSHOTS names a folder; when it is unset or
    // empty, the function returns without showing the widget.
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    // Processing events lets the shown widget lay out and paint before grab() renders it.
    QApplication::processEvents();
    w->grab().save(dir + QLatin1Char('/') + name);
    w->hide();
}

} // namespace

class TestItaliano : public QObject {
    Q_OBJECT
private slots:
    // Every later slot relies on the Italian translations being installed first; initTestCase runs
    // before them, and a false return stops the run.
    void initTestCase() { QVERIFY(ui::InstallaItaliano(*qApp)); }

    void printAndPageSetupDialogs()
    {
        QPrinter printer;
        QPrintDialog print(&printer);
        const QStringList words = texts(&print);
        // On failure the message lists every collected word joined by '|', which shows what the
        // dialog actually says.
        QVERIFY2(words.contains(QStringLiteral("Stampa")) && words.contains(QStringLiteral("Annulla")),
                 qPrintable(words.join(QLatin1Char('|'))));
        // The English "Cancel" must be absent, so a dialog showing both languages also fails.
        QVERIFY(!words.contains(QStringLiteral("Cancel")));
        screenshot(&print, QStringLiteral("print-dialog-it.png"));

        QPageSetupDialog setup(&printer);
        const QStringList setupWords = texts(&setup);
        QVERIFY2(setupWords.contains(QStringLiteral("Annulla")), qPrintable(setupWords.join(QLatin1Char('|'))));
    }

    void fileDialog()
    {
        QFileDialog dialog(nullptr, QStringLiteral("Salva"), QDir::homePath(), QStringLiteral("Documento PDF (*.pdf)"));
        // The Qt-built dialog is forced because a native one has no Qt child widgets for texts()
        // to find.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList words = texts(&dialog);
        QVERIFY2(words.contains(QStringLiteral("Salva")) && words.contains(QStringLiteral("Annulla")),
                 qPrintable(words.join(QLatin1Char('|'))));
        screenshot(&dialog, QStringLiteral("file-dialog-it.png"));
    }

    void editBoxContextMenu()
    {
        QLineEdit box(QStringLiteral("gelato"));
        std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QStringList items;
        for (QAction *a : menu->actions())
            items << a->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        QVERIFY2(items.contains(QStringLiteral("Copia")) && items.contains(QStringLiteral("Incolla")),
                 qPrintable(items.join(QLatin1Char('|'))));
    }

    void datesAndNumbers()
    {
        // With Italian as the default locale, '.' groups thousands and ',' marks decimals, so
        // 1234.5 with two decimals gives "1.234,50".
        QCOMPARE(QLocale().toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
        QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QLocale::LongFormat), QStringLiteral("domenica 13 dicembre 2026"));
        QCOMPARE(QLocale().monthName(3), QStringLiteral("marzo"));
    }
};

// QTEST_MAIN supplies main(), creating the QApplication that qApp refers to in initTestCase.
QTEST_MAIN(TestItaliano)
#include "tst_italiano.moc"
