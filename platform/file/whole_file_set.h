#pragma once
// Files that a reader takes together (a header and its records, a set of tables that answer one
// another) put in place together or not at all. Each file is written whole beside its target under a
// hidden name of its own, through WholeFile (the caller's writer, or write() here); commit() then
// puts them in place one after the other, each swapped with the file it replaces, and when one cannot
// take its place those already in place are swapped back (or removed when they replaced nothing): the
// folders hold the new files whole or the previous ones as they were. Without commit() nothing of
// the set is left.
#include <QByteArrayView>
#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/file/whole_file.h"

namespace qor::file {

class WholeFileSet {
  public:
    WholeFileSet() = default;
    ~WholeFileSet();
    WholeFileSet(const WholeFileSet&) = delete;
    WholeFileSet& operator=(const WholeFileSet&) = delete;

    // The hidden file beside `target` that stands for it until the commit: the caller writes the whole
    // file there (through WholeFile or WriteWholeFile, or a writer that goes through them).
    QString add(const QString& target);
    // add(), then `parts` written as the whole file.
    void write(const QString& target, std::initializer_list<QByteArrayView> parts);

    // Puts every file in place. Throws FileWriteError (CannotWrite, naming the target) when a file
    // was never written or cannot take its place; the previous files are then as they were, and
    // nothing of the set is left.
    void commit();

    // Run before each file is put in place, with its rank (tests make a later one fail there).
    void setBeforeEach(std::function<void(int)> f) { beforeEach_ = std::move(f); }

  private:
    struct Part {
        QString target, temporary;
    };
    void removeTemporaries();
    std::vector<Part> parts_;
    std::function<void(int)> beforeEach_;
    bool done_ = false;
};

}  // namespace qor::file
