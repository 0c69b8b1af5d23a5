#pragma once
// The link with the financial-statement application: an establishment whose budget accounts are kept
// here and its general accounts elsewhere hands its financial-statement database over as a zip of
// its gbak backup and a small ini naming it ("pilvovure.zip"); the accounting side checks that the
// zip is that establishment's, restores the backup with gbak and leaves "pilvovure.gdb" in the
// establishment's folder. gbak is the InterBase-compatible tool of the Firebird utilities; the
// InterBase account's password reaches it through its environment only.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "framework/main_data_module.h"
#include "platform/db/query.h"

namespace qor::torvane::wizards {

inline const QString kZipVure = QStringLiteral("pilvovure.zip");
inline const QString kIniVure = QStringLiteral("pilvovure.ini");
inline const QString kGbkVure = QStringLiteral("pilvovure.gbk");
inline const QString kGdbVure = QStringLiteral("pilvovure.gdb");

// The server's view of the import work folder: the part of the database setting (host:path) before
// "zuverov", then the transfer root from its "zavora" with the separator that follows "zuverov",
// then "vure" and the separator; empty when the setting holds no "zuverov".
QString CheminServeurVure(const QString& base, const QString& racine);

// "[ETABLISSEMENT]" and "ETABLISSEMENT_ID=<id>", each ended by CR LF; and the id such a file names.
QByteArray IniVure(const QString& etablissement);
QString EtablissementIniVure(const QByteArray& contenu);

// A transfer folder on a diskette ("A:" in any case): the exchange needs a folder on a disk.
bool EstDisquette(const QString& dossier);

struct ParametresLiaison {
    QString base;           // the InterBase database backed up, host:path ("srv:D:\zuverov\base")
    QString racine;         // the transfer root (TMP of the installation)
    QString dossierGbak;    // where gbak lies
    QString utilisateur = QStringLiteral("TORVANE");
    QString motDePasse;     // the InterBase account's password
    int attenteSauvegardeMs = 600000;
};
// The installation's settings: section "ADMIN<year>" of the file the system store names, keys
// "BASE_VURE", "TMP", "DOSSIER_GBAK" (/usr/bin by default), and "MOT_DE_PASSE_INTERBASE" of its
// owner-only secret file.
ParametresLiaison LireParametresLiaison();

// What gbak did: its arguments (for the log: never the password) and its exit.
struct ExecutionGbak {
    QStringList arguments;
    int code = -1;
    QString sortie;
};

class TdmAssistLiaisonVureWin {
public:
    TdmAssistLiaisonVureWin(TdmMain& dm, ParametresLiaison parametres);

    db::Query& GetEtablissements();      // budget kept here, general accounts elsewhere
    db::Query& GetEtabtsAImporter();     // the reverse
    bool EstExerciceAnterieur();
    // The budget-state checks in order; the first that fails gives its warning (empty: all pass).
    QString ControlesExport(const QString& etablissement);

    QString Etablissement;
    // Export into `dossier`: the backup, the ini, the zip; the two files then deleted. Raises
    // EControleLiaison for a missing file, EGbakLiaison when gbak fails.
    void ExporterBase(const QString& dossier);
    // The zip of `dossier` copied into the work folder and read (its two bare names only); the
    // refusal's text, empty when it is the chosen establishment's.
    QString PreparerImport(const QString& dossier);
    void RestaurerBase();
    void NettoyerTransfert();
    QString DossierTravailImport() const;
    const ExecutionGbak& DerniereExecution() const { return derniere_; }

private:
    void gbak(const QStringList& arguments, int attenteMs, int messageEchec);
    TdmMain& dm_;
    ParametresLiaison p_;
    db::Query qrExport_, qrImport_;
    ExecutionGbak derniere_;
};

// A file the exchange needs is missing.
class EControleLiaison : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// gbak ended with an error.
class EGbakLiaison : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace qor::torvane::wizards
