#pragma once
// A small file system made full, for the tests of what a writer does when the disk is full: a
// 64 KiB tmpfs mounted on a fresh folder and filled to its last block by one file. It is unmounted
// and its folder removed when the object goes. Mounting needs root (as the tests run in CI);
// elsewhere ready() is false and reason() tells why, for the test to skip with it.
#include <QString>
#include <QtGlobal>
#include <QStringList>

namespace qor::file::testing {

class FullDisk {
  public:
    // `roomLeft` bytes (a multiple of the 4 KiB page) are freed again once it is full: room for a
    // small first file, none for a second.
    explicit FullDisk(qint64 roomLeft = 0);
    ~FullDisk();
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ready() const { return mounted_ && reason_.isEmpty(); }
    const QString& reason() const { return reason_; }
    // The mounted folder, and a file name in it.
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;
    // Every entry of the folder but the one that fills it, hidden ones included: what a failed
    // writer left behind.
    QStringList leftFiles() const;

  private:
    QString path_;
    QString reason_;
    bool mounted_ = false;
};

}  // namespace qor::file::testing
