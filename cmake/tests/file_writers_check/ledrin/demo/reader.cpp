// Reading is no write: none of these lines is named.
#include <QFile>
#include <cstdio>
#include <fcntl.h>
#include <fstream>

QByteArray readers(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    std::ifstream in("x.txt");
    FILE* r = std::fopen("x.txt", "r");
    if (r) std::fclose(r);
    const int fd = ::open("x.txt", O_RDONLY | O_CLOEXEC);
    (void)fd;
    return f.readAll();  // written whole elsewhere, through QSaveFile's betters
}
