/*
 * Runs Python scripts in a child process and reads or writes whole files for the dBase tests,
 * turning a failed step into std::runtime_error so that a test stops at its cause. A test puts
 * kPythonDbfWriter in front of its own lines and passes the joined text to RunPython, which hands
 * it over as one -c program.
 */
#include "support_python.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace qor::dbf::testing {

// With -c, sys.argv[0] is "-c", so the first entry of args reaches the script as sys.argv[1].
QString RunPython(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // False also when the interpreter could not be started, so that case raises this same message.
    if (!p.waitForFinished(60000)) throw std::runtime_error("python3 did not finish");
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error("python3 failed: " + p.readAllStandardError().toStdString());
    return out;
}

QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// Memo entries are padded to whole 512-byte blocks after a one-block header. In style 4, a 4-byte
// entry takes 8 + 4 = 12 bytes plus 500 of padding, so the next entry starts at block 2.
const char* const kPythonDbfWriter = R"PY(
import struct
def write_dbf(path, version, language_byte, fields, records, memo=None, eof=True, counters=None):
    reclen = 1 + sum(f[2] for f in fields)
    hdrlen = 32 + 32 * len(fields) + 1
    out = bytearray(struct.pack('<BBBBLHH', version, 99, 7, 14, len(records), hdrlen, reclen))
    out += bytes(17) + bytes([language_byte]) + bytes(2)
    for i, (name, ftype, length, dec) in enumerate(fields):
        d = bytearray(32)
        d[0:len(name)] = name.encode('ascii')
        d[11] = ord(ftype)
        d[16] = length
        d[17] = dec
        if counters and i in counters:
            d[19:23] = struct.pack('<L', counters[i])
        out += d
    out += b'\r'
    for deleted, values in records:
        out += b'*' if deleted else b' '
        for (name, ftype, length, dec), v in zip(fields, values):
            assert len(v) == length, (name, v)
            out += v
    if eof:
        out += b'\x1a'
    open(path, 'wb').write(out)
    if memo:
        mpath, style, entries = memo
        m = bytearray(512)
        blocks = bytearray()
        block = 1
        for e in entries:
            if style == 3:
                body = e + b'\x1a\x1a'
            else:
                body = b'\xff\xff\x08\x00' + struct.pack('<L', len(e) + 8) + e
            body += bytes((-len(body)) % 512)
            blocks += body
            block += len(body) // 512
        m[0:4] = struct.pack('<L', block)
        if style == 3:
            m[16] = 3
        else:
            m[20:22] = struct.pack('<H', 512)
        open(mpath, 'wb').write(bytes(m) + bytes(blocks))
)PY";

}  // namespace qor::dbf::testing
