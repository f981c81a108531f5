#include "app/IstanzaUnica.h"

#include <QLockFile>

IstanzaUnica::IstanzaUnica(const QString &programFolder)
    : lock_(std::make_unique<QLockFile>(programFolder + QStringLiteral("Brivola.lock")))
{
    lock_->setStaleLockTime(0);   // held as long as the run lasts, however long
    if (lock_->tryLock(0))
        return;
    acquired_ = lock_->error() != QLockFile::LockFailedError;
}

IstanzaUnica::~IstanzaUnica() = default;
