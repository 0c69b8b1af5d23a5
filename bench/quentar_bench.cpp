// The installer's catalogue and unit scan: a catalogue of 200 entries (10 components each, 2 000 in
// all; every description file declaring 100 variables) read, then the wizard driven through its
// buttons up to the filled application list; and the scan of the parameter files over 26 units
// (3 local disks, 23 network mounts, each holding a parameter file). Offscreen. Run through
// scripts/bench.
//   Prints TIME quentar-catalogue-200 <s>, quentar-wizard-list-200 <s>, quentar-scan-26 <s>.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

#include "platform/file/whole_file.h"
#include "platform/text/codepage.h"
#include "quentar/base/param_install.h"
#include "quentar/catalogue/catalogue.h"
#include "quentar/ui/wizard.h"

using namespace qor::quentar;

namespace {

// Creates the parent directories first, so callers can write straight to a deep path. Lines are
// joined and ended with CR LF and encoded in CP1252, which has the "°" used in the application
// names.
void Ecrire(const QString& chemin, const QStringList& lignes) {
    QDir().mkpath(QFileInfo(chemin).path());
    qor::file::WriteWholeFile(chemin, {qor::encodeCodePage(lignes.join("\r\n") + "\r\n", "CP1252")});
}

// Returns the shortest run in seconds. The function is called several times, so it must give the
// same result when repeated; with no run at all the starting value 1e9 comes back.
double Meilleur(const std::function<void()>& f, int essais = 3) {
    double best = 1e9;
    for (int i = 0; i < essais; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before QApplication is built, since Qt picks its platform plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Stands in for the root of the file system: the mount table, the parameter files and the
    // catalogue are all written below it.
    QTemporaryDir racine;
    const QString r = racine.path();
    QString table = "30 1 8:1 / / rw - ext4 /dev/sda1 rw\n31 1 8:2 / /disque2 rw - ext4 /dev/sdb1 rw\n"
                    "32 1 8:3 / /disque3 rw - xfs /dev/sdc1 rw\n";
    // Mount i gets the number 40 + i in three places and its own server: i = 0 gives /mnt/u40 on
    // //srv0/tarsk, i = 22 gives /mnt/u62 on //srv22/tarsk.
    for (int i = 0; i < 23; ++i)
        table += QString("%1 1 0:%1 / /mnt/u%1 rw - cifs //srv%2/tarsk rw\n").arg(40 + i).arg(i);
    Ecrire(r + "/proc/self/mountinfo", {table});
    const Installation inst(r);
    const QStringList unites = inst.ListerLecteurs(kUniteReseau);
    // Only the units listed as network ones receive a parameter file; the final scan relies on
    // there being 23 of them.
    for (int i = 0; i < unites.size(); ++i)
        Ecrire(inst.Resoudre(CheminParametres(unites[i])),
               {"[General]", "SourceMDP=1234567W", "HostIBServer=" + inst.FormeServeur(unites[i]).section(':', 0, 0),
                "HostPlateforme=LINUX", "[Groupes]", "Groupe: G0; Unite: F:"});

    QStringList cat = {"[Groupes]"};
    for (int g = 0; g < 10; ++g) cat << QString("Nom: G%1 ; NomLong: Groupe %1 ; Ordre: %1").arg(g);
    cat << "[Applications]";
    for (int e = 0; e < 200; ++e) {
        // Entry 37 is A37 in group G7 and names Apps\a37.inf, the file written at the end of this
        // loop; both names must change together.
        cat << QString("Nom: A%1 ; Groupe: G%2 ; Info: Apps\\a%1.inf").arg(e).arg(e % 10);
        QStringList d = {"[Variables]"};
        for (int v = 0; v < 100; ++v) d << QString("Nom: V%1 ; Valeur: {Unite}\\RevOzara\\A%2\\v%1").arg(v).arg(e);
        d << "[Application]" << QString("Nom=A%1").arg(e) << QString("NomLong=Application n° %1").arg(e)
          << QString("Signature={V7}\\a%1").arg(e) << "Version=1.2.0" << "CtrlVer=O" << "[Composants]";
        QStringList noms;
        for (int c = 0; c < 10; ++c) {
            // Component 4 uses {V4} and {V14}. The highest index reached is 19, within the 100
            // variables declared above.
            d << QString("Nom: C%1 ; NomLong: Composant %1 ; Action: Copier {V%1} ; Desc: composant {V%2}").arg(c).arg(c + 10);
            noms << QString("C%1").arg(c);
        }
        d << "[Serveur]" << "Composants=" + noms.join(' ') << "Taille=12 MO" << "[Dependances]";
        // The dependencies form a chain: C1 requires C0, and so on up to C9, which through C8
        // needs all the others. The loop starts at 1 because C0 requires nothing.
        for (int c = 1; c < 10; ++c) d << QString("Composant: C%1 ; Requiert: C%2").arg(c).arg(c - 1);
        Ecrire(r + QString("/Catalogue/Apps/a%1.inf").arg(e), d);
    }
    Ecrire(r + "/Catalogue/catalog.inf", cat);

    // New objects are built in each run, so every run reads the catalogue into an empty list.
    const double lecture = Meilleur([&] {
        TParamInstall p(inst);
        catalogue::TListAppliTarsk c(inst, p);
        if (!c.LireCatalogue(r + "/Catalogue/catalog.inf") || c.entrees.size() != 200) {
            std::fprintf(stderr, "%s (%zu)\n", qPrintable(c.Erreur()), c.entrees.size());
            std::abort();
        }
    });
    std::printf("TIME quentar-catalogue-200 %.4f\n", lecture);

    const double liste = Meilleur([&] {
        ui::Boites b;
        b.erreur = [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); };
        b.information = b.erreur;
        // Answers with 0 at once, so the choice of a server does not wait for a user.
        b.choisirServeur = [](const QStringList&, bool) { return 0; };
        ui::TFormMain w(inst, r + "/Catalogue/catalog.inf", b);
        // The order of the clicks matters: leave the first page, choose the first type, then go on
        // to the page whose list is checked. Building the window is part of the time.
        w.btnSuivant->click();
        w.btnType[0]->click();
        w.btnSuivant->click();
        if (w.liste->count() != 200) {
            std::fprintf(stderr, "list %d page %d\n", w.liste->count(), w.PageCourante());
            std::abort();
        }
    });
    std::printf("TIME quentar-wizard-list-200 %.4f\n", liste);

    const double scan = Meilleur([&] {
        TListParamInstall l(inst);
        QStringList sans;
        l.ScannerUnitesReseau(&sans, {});
        // One set per network mount; the three local disks were given no parameter file and add
        // none.
        if (l.ensembles.size() != 23) {
            std::fprintf(stderr, "scan %zu\n", l.ensembles.size());
            std::abort();
        }
    });
    std::printf("TIME quentar-scan-26 %.4f\n", scan);
    return 0;
}
