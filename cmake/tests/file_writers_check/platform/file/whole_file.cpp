// The one writer of files.
#include <QSaveFile>
