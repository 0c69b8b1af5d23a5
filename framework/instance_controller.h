#pragma once
// One running instance per user session: a lock file in the user's runtime folder stands in for a
// named mutex. The lock is an advisory lock held by the process, so it goes with the process,
// however the process ends.
#include <QString>
#include <functional>
#include <memory>

class QSocketNotifier;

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

    // The first instance hears the later starts of the session: `onStart` runs in its event loop
    // once for each (a program brings its window to the front there). Call it with the application
    // made, from the instance that holds the name; the listening ends with ReleaseMutex.
    void ListenForOtherStarts(std::function<void()> onStart);
    // A later start tells the first instance that it was started again; false when none listens.
    bool NotifyFirstInstance() const;
    QString SocketPath() const;

private:
    QString name_;
    int fd_ = -1;
    int listenFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> onStart_;
};

}  // namespace qor
