// A test builds its fixture as it likes: allowed by rule.
#include <QFile>

void fixture(const QString& path) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("fixture");
}
