#pragma once
// One running instance per user session: a lock file in the user's runtime folder stands in for a
// named mutex. The lock is an advisory lock held by the process, so it goes with the process,
// however the process ends.
#include <QString>

namespace qor {

class TInstanceController {
public:
    explicit TInstanceController(QString mutexName);
    ~TInstanceController();
    TInstanceController(const TInstanceController&) = delete;
    TInstanceController& operator=(const TInstanceController&) = delete;

    // True when no other instance of this session holds the name. The check and the taking of the
    // name are one step (no window between two starts); CreateMutex then only confirms it.
    bool IsFirstInstance();
    void CreateMutex();
    void ReleaseMutex();
    QString LockPath() const;

private:
    QString name_;
    int fd_ = -1;
};

}  // namespace qor
