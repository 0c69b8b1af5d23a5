/*
 * Runs one child process from start to end and gathers its fate and output in a FinOutil. After
 * the start, the input is written and closed, then a loop reads output, asks whether to stop,
 * checks the time limit and calls the waiting hook. Output goes through a buffer that releases
 * complete lines, and what remains is released after the loop.
 */
#include "platform/firebird/tool_run.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <csignal>

namespace qor::firebird {

FinOutil LancerOutil(const LancementOutil& l) {
    FinOutil fin;
    QProcess p;
    p.setProgram(l.programme);
    p.setArguments(l.arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed first, so that an empty field means no credential at all and not the one inherited
    // from the caller.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    if (!l.utilisateur.isEmpty()) env.insert(QStringLiteral("ISC_USER"), l.utilisateur);
    if (!l.motDePasse.isEmpty()) env.insert(QStringLiteral("ISC_PASSWORD"), l.motDePasse);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start();
    if (!p.waitForStarted()) return fin;
    fin.demarre = true;
    p.write(l.entree);
    // The tool sees the end of its input after these bytes, so a further read does not wait for
    // ever.
    p.closeWriteChannel();

    // Bytes are decoded only up to a line end, so that a character is never cut between two reads.
    QByteArray enAttente;
    auto rendre = [&](const QByteArray& octets) {
        if (octets.isEmpty()) return;
        const QString texte = QString::fromLocal8Bit(octets);
        fin.sortie += texte;
        if (l.sortie) l.sortie(texte);
    };
    auto lire = [&] {
        enAttente += p.readAll();
        // With "ab\ncd" waiting, the last line end is at 2: "ab\n" is handed over and "cd" stays
        // for the next read.
        const qsizetype finLigne = std::max(enAttente.lastIndexOf('\n'), enAttente.lastIndexOf('\r'));
        if (finLigne < 0) return;
        rendre(enAttente.left(finLigne + 1));
        enAttente.remove(0, finLigne + 1);
    };
    QElapsedTimer chrono;
    chrono.start();
    while (p.state() != QProcess::NotRunning) {
        // The result is ignored: the 50 ms only bound each turn, so a silent tool can still be
        // stopped or timed out.
        p.waitForReadyRead(50);
        lire();
        // Once SIGINT is sent the question is not asked again; the loop goes on until the tool
        // ends or its time runs out.
        if (!fin.interrompu && l.annuler && l.annuler()) {
            ::kill(static_cast<pid_t>(p.processId()), SIGINT);
            fin.interrompu = true;
        }
        if (l.attenteMs >= 0 && chrono.elapsed() > l.attenteMs && p.state() != QProcess::NotRunning) {
            fin.delaiDepasse = true;
            p.kill();
            p.waitForFinished(5000);
            break;
        }
        if (l.pendant) l.pendant();
    }
    // Takes what arrived after the last turn, before the remainder without a line end is handed
    // over.
    lire();
    rendre(enAttente);
    fin.normale = !fin.delaiDepasse && p.exitStatus() == QProcess::NormalExit;
    fin.code = fin.normale ? p.exitCode() : -1;
    return fin;
}

}  // namespace qor::firebird
