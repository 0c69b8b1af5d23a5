#pragma once
// The frame every set writer of general accounting shares, whatever its files hold:
// - the number of the set: a new set takes the next number of its origin in the establishment's
//   register (TRANSFERTS_CG), a set written again keeps its own;
// - the register row of a new set, a duplicate number or a lock wait being another user sending;
// - the stamp of the rows the set carries: each row named by its id, still unsent, gets the set's
//   register id; fewer stamped than asked means another sending took some meanwhile, and the
//   sending is refused, so no row goes in two sets;
// - each dBase file written whole, a failure naming the file;
// - the sending in one transaction, committed once the set is written, registered and stamped,
//   rolled back on every other path, and then no file left in the work folder;
// - the previous set of the work folder: received (DEJA true) or not, and its establishment.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/connection.h"

namespace qor {
class TdmMain;
namespace dbf {
class DbfTable;
}
}  // namespace qor

namespace qor::ledrin::budget_exchange {

// `table` and `colonneId` are the suite's own names, never a user's; the ids are bound, in blocks.
// `enPlus` adds assignments of the suite's own ("COL = 'T'") and `enAttente` is the condition of a
// row still unsent.
std::int64_t TamponnerTransfert(db::Connection& connexion, const QString& table, const QString& colonneId,
                                std::int64_t transfertId, const std::vector<std::int64_t>& ids,
                                const QString& enPlus = {},
                                const QString& enAttente = QStringLiteral("TRANSFERT_CG_ID IS NULL"));

// One field of a set's dBase file: type C, N, D or L, width and decimals.
struct TChampJeu {
    const char* nom;
    char type;
    int longueur;
    int decimales = 0;
};
// An empty dBase IV table of those fields, in their order.
std::unique_ptr<dbf::DbfTable> TableJeu(const std::vector<TChampJeu>& champs);
// The text without its trailing blanks, as a dBase field receives it.
QString SansEspacesFinaux(const QString& s);

// "Un autre utilisateur est en train d'effectuer le transfert."
QString TexteTransfertConcurrent();

enum class TIssueJeuTransfert {
    Effectue,         // the set is written (a new one registered, stamped and committed)
    RienATransferer,  // nothing waiting: the concurrency warning, nothing written
    Echec,            // an error: rolled back, `message` is what was logged
};

struct TResultatJeuTransfert {
    TIssueJeuTransfert issue = TIssueJeuTransfert::Echec;
    int numero = -1;
    std::int64_t transfertId = -1;
    int lignes = 0;  // records of the set's main file
    QString message;
};

class TJeuTransfertCG {
  public:
    // `origine` is the register's origin of the kind ("AO", "EX", "RJ"); `fichiers` the set's files,
    // `principal` the one whose records the result counts; the writer logs at `niveau` under the
    // program's prefix.
    TJeuTransfertCG(TdmMain& dm, const SessionContext& session, QString origine, QStringList fichiers,
                    QString principal, char niveau);

    void FixerDossier(const QString& dossier) { dossier_ = dossier; }
    const QString& Dossier() const { return dossier_; }
    const SessionContext& Session() const { return session_; }
    db::Connection& Connexion();
    void Log(const QString& texte, const QString& tag) const;
    void SupprimerFichiers() const;

    // The set's number: its own for `transfertId` (EDBRemonter "Transfert introuvable." when the
    // establishment has no such set of the origin), else the next one of the origin. A register row
    // of id 0 is a placeholder, never a set sent.
    int Numero(std::int64_t transfertId);
    // The register row of a new set; its id. `erreur` heads the logged message.
    std::int64_t Enregistrer(int numero, const QString& erreur, const QString& tag);
    // Stamps every row of `ids` with the set, each still unsent (see TamponnerTransfert), or refuses
    // the sending as concurrent.
    void Tamponner(const QString& table, const QString& colonneId, std::int64_t transfertId,
                   const std::vector<std::int64_t>& ids, const QString& erreur, const QString& tag,
                   const QString& enPlus = {}, const QString& enAttente = QStringLiteral("TRANSFERT_CG_ID IS NULL"));
    // Runs `ecrire`, a dBase failure becoming "Création du fichier <nom> impossible" (EDBRemonter
    // when `remonter`, else EDBMAJImpossible).
    void CreerFichier(const QString& nom, const QString& tag, const std::function<void()>& ecrire,
                      bool remonter = false);
    // Runs a read of the rows to send, a lock wait becoming the concurrency refusal; logged.
    void Lire(const QString& erreur, const QString& tag, const std::function<void()>& lire);

    // The whole sending in one transaction: `transfert` writes the set inside it and returns its
    // number, or -1 when nothing is waiting; `dernierId` the register id of a new set. Committed on
    // success (after `avantValidation`, for tests), rolled back on every other path, and then no
    // file is left.
    TResultatJeuTransfert Transferer(std::int64_t transfertId, const std::function<int()>& transfert,
                                     const std::function<std::int64_t()>& dernierId,
                                     const std::function<void()>& avantValidation, const QString& tag);

    // The previous set of the work folder read from its main file's first live record: true when it
    // is received (DEJA true) or holds no record; otherwise false with its establishment (ETSNUM).
    bool PrecedentRecu(QString& etablissement) const;
    // The first record's integer `champ` of one of the set's files; 0 when absent.
    int PremierEntier(const QString& fichier, const QString& champ) const;

  private:
    TdmMain& dm_;
    SessionContext session_;
    QString origine_;
    QStringList fichiers_;
    QString principal_;
    char niveau_;
    QString dossier_;
};

}  // namespace qor::ledrin::budget_exchange
