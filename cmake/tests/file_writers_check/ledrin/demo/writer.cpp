// Every way of writing a file outside WholeFile, once each: the check names each of these lines.
#include <QFile>
#include <QPrinter>
#include <cstdio>
#include <fcntl.h>
#include <fstream>

void writers(const QString& path, QPrinter& printer) {
    QSaveFile saved(path);

    QFile plain(path);
    // A comment naming QSaveFile or QIODevice::WriteOnly is no write.
    const char* text = "QIODevice::ReadOnly";
    plain.open(QIODevice::WriteOnly | QIODevice::Truncate);

    QFile other(path);
    other.open(QFile::Append);

    (void)text;
    /* QSaveFile in a block comment */
    std::ofstream out("x.txt");

    FILE* r = fopen("x.txt", "rb");
    (void)r;
    FILE* w = fopen("x.txt", "w");
    (void)w;

    int fd = -1;
    fd = ::open("x.txt", O_WRONLY | O_CREAT, 0600);
    (void)fd;

    // A copy is a write.
    QFile::copy(path, path + ".bak");

    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
}
