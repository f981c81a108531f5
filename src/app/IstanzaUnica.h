#pragma once
// One run of the program per program folder: a second start would find the embedded database
// locked by the first and stop with a raw engine error, leaving a window without menus. The lock
// is a file in the program folder, held for the whole run; the lock of a run that crashed is taken
// over (its process is gone).
#include <QString>
#include <memory>

class QLockFile;

class IstanzaUnica {
public:
    explicit IstanzaUnica(const QString &programFolder);
    ~IstanzaUnica();
    // False when another run of this installation holds the lock. A folder where no lock can be
    // written (read-only) does not stop the program: the lock is then simply not held.
    bool acquired() const { return acquired_; }

    static inline const QString AlreadyRunningMessage =
        QStringLiteral("Brivola è già aperto su questo computer: usare la finestra già aperta.");

private:
    std::unique_ptr<QLockFile> lock_;
    bool acquired_ = true;
};
