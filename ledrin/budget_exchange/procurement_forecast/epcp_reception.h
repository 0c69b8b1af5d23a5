#pragma once
// The reception of the public-procurement forecast ("Etat Prévisionnel de la Commande Publique"): a
// versioned set of kind "EPCP" (EPCP.DBF, its establishment, year, version and vote date;
// PREVEPCP.DBF, one row per heading) read into EPCP_CG, the version recorded on the establishment.
// Versions order the sets: an older or equal version is refused, a jump asks the user. The forecast
// is reset (PREVU 0 everywhere) then written from the set, in one journalled transaction that a lock
// time-out makes start again, ten times at most.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

#include "framework/session_context.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
class TdmReceptions;
}  // namespace qor

namespace qor::ledrin::budget_exchange {

struct EnteteEPCP {
    QString etsnum;
    int exercice = 0;
    int version = 0;
    QDate date;
};

struct PrevisionEPCP {
    QString categorie, rubrique, libelle;
    Currency prevu;
};

struct VersionEPCP {
    int numero = 0;  // 0: none received
    QDate date;
};

// "Fournitures", "Services", "Travaux" for "F", "S", "T"; any other value as it is.
QString LibelleCategorieEPCP(const QString& categorie);

class TdmAssistRecepEPCP {
  public:
    static inline const QString Genre = QStringLiteral("EPCP");
    static QStringList Fichiers() { return {QStringLiteral("EPCP.DBF"), QStringLiteral("PREVEPCP.DBF")}; }

    TdmAssistRecepEPCP(TdmMain& dm, const SessionContext& ctx);

    void FixeCheminDBF(const QString& dossier) { dossier_ = dossier; }
    EnteteEPCP LireEntete() const;
    // The headings in the order CATEGORIE, RUBRIQUE, PREVU.
    std::vector<PrevisionEPCP> OuvrirPrevisions() const;
    VersionEPCP VersionActuelle();

    // What the folder page checks, in order: the set unzipped into the work folder, its files, its
    // establishment and year, its version against the current one, its headings. An empty refusal
    // when the set may be received.
    struct Controle {
        QString refus;
        EnteteEPCP entete;
        VersionEPCP actuelle;
        std::vector<PrevisionEPCP> previsions;
        // The version jumps over one or more: the user confirms before the reception.
        bool nonConsecutive() const { return entete.version - actuelle.numero >= 2; }
    };
    Controle Controler(TdmReceptions& receptions, const QString& dossierTransfert, const QString& dossierTravail);

    // The reception, in the caller's transaction: the version checked again under the
    // establishment's lock, the forecast reset then written, the version recorded.
    void RecevoirPrevisions(const EnteteEPCP& entete, const std::vector<PrevisionEPCP>& previsions);
    // The reception in its own journalled transaction, up to ten attempts on a lock time-out;
    // EDBMAJImpossible after the tenth, EQorError "Version déjà réceptionnée." when another user
    // received it meanwhile; any other error rolls back and goes up.
    void Executer(const EnteteEPCP& entete, const std::vector<PrevisionEPCP>& previsions);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QString dossier_;
};

}  // namespace qor::ledrin::budget_exchange
