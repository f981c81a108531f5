// Every arrow between the layers points down: the engine (db, ui) includes nothing of the program,
// and the data layer includes no window and no subsystem's arithmetic; it announces what the
// windows show through signals. Checked on the sources' include lines.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TstLayers : public QObject {
    Q_OBJECT
private slots:
    void includesPointDown_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("forbidden");   // a pattern of the included path
        const QString program = QStringLiteral("^(app|data|ingredients|recipes|stock|suppliers|services)/");
        QTest::newRow("db knows no program") << "db" << program;
        QTest::newRow("ui knows no program") << "ui" << program;
        QTest::newRow("data knows no window nor subsystem")
            << "data" << QStringLiteral("(^|/)frm(?!ListaDlg)|^(recipes|stock|suppliers|services)/");
    }
    void includesPointDown()
    {
        QFETCH(QString, folder);
        QFETCH(QString, forbidden);
        const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""),
                                         QRegularExpression::MultilineOption);
        const QRegularExpression bad(forbidden);
        QStringList found;
        int files = 0;
        QDirIterator it(QStringLiteral(BRIVOLA_SOURCE_DIR "/") + folder, {"*.h", "*.cpp"}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            QVERIFY(f.open(QIODevice::ReadOnly));
            ++files;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString path = m.next().captured(1);
                if (bad.match(path).hasMatch())
                    found << it.fileName() + QStringLiteral(": ") + path;
            }
        }
        QVERIFY(files > 0);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TstLayers)
#include "tst_layers.moc"
