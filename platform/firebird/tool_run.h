#pragma once
// Firebird's command-line tools (gbak, gfix, gsec) as child processes, the one way the suite runs them:
// no shell, the program named by its path, the server account's credentials in the child's own
// environment (ISC_USER, ISC_PASSWORD) and a secret dialogue on its standard input, never among its
// arguments, which every user of the machine can read. The output comes back in whole lines.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace qor::firebird {

struct LancementOutil {
    QString programme;  // the tool's path
    QStringList arguments;
    QString utilisateur, motDePasse;  // given as ISC_USER and ISC_PASSWORD when not empty
    QByteArray entree;                // written to the standard input, which is then closed
    int attenteMs = -1;               // beyond it the tool is killed; -1: no limit
    // The output, decoded, in pieces that end at a line end ("\r\n", "\n" or "\r"), the rest last.
    std::function<void(const QString& texte)> sortie;
    // Asked while the tool runs: true once sends it SIGINT, as Ctrl+C would.
    std::function<bool()> annuler;
    // Called while waiting (a progress window keeps its events going).
    std::function<void()> pendant;
};

struct FinOutil {
    bool demarre = false;      // the program could be started
    bool normale = false;      // it ended by itself (exit code below), not by a signal
    int code = -1;             // its exit code when `normale`
    bool delaiDepasse = false; // killed after `attenteMs`
    bool interrompu = false;   // SIGINT was sent
    QString sortie;            // the whole output, decoded
};

FinOutil LancerOutil(const LancementOutil& l);

}  // namespace qor::firebird
