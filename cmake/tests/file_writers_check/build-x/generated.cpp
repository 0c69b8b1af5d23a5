// A build folder's generated source is not the suite's.
#include <QSaveFile>
