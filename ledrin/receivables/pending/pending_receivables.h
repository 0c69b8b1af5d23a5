#pragma once
// The receivables a reception left pending: listed by establishment, origin and nature, given a link
// account in place (no new version), and validated into outstanding receivables. Only the user's
// establishments are offered; only pending receivables that have an account are validated. No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::pending_receivables {

// "FRAIS SCOLAIRES": the nature line that stands for the receivables without nature.
extern const QString kFraisScolaires;

struct Ligne {
    QString code, libelle;  // establishment id / origin code / nature; its name or label
    QString Texte() const;  // as the boxes show it
};

struct CreanceEnAttente {
    std::int64_t creanceId = 0, compteId = 0;
    int exercice = 0, trimestreId = 0;
    QDate dateCreance;
    Currency montant;
    QString reference, debiteur, numeroCompte, compteReceptionne, origine, nature;
    // The year column: for a pupil receivable its date when it carries a nature, else exercise " - "
    // quarter; nothing for the other origins.
    QString Annee() const;
    // The account column: the account's number, or the number received when it has none.
    QString Compte() const { return compteId > 0 ? numeroCompte : compteReceptionne; }
    // The "Admis" column: "N" when the receivable has no account.
    QString Admis() const { return compteId > 0 ? QString() : QStringLiteral("N"); }
};

class TdmCreancesEnAttente {
  public:
    // `etablissements`: the user's establishments (the only ones offered).
    TdmCreancesEnAttente(TdmMain& dm, const SessionContext& ctx, QStringList etablissements);
    ~TdmCreancesEnAttente();

    // Establishments kept in general accounting that have pending receivables, by id.
    std::vector<Ligne> ListeEtab();
    std::vector<Ligne> ListeOrigines(const QString& etablissement);
    // "FRAIS SCOLAIRES" first when some have no nature, then the natures in alphabetical order.
    std::vector<Ligne> ListeNatures(const QString& etablissement);
    // Current versions, by date then id. `nature`: empty or kFraisScolaires for none.
    std::vector<CreanceEnAttente> RemplitGrilleVisu(const QString& etablissement, const QString& origine,
                                                    const QString& nature);
    // The same list as the window's grid shows it, held open for it: CREANCE_ID, ANNEE (for a pupil
    // receivable without nature the exercise " - " quarter, else the date), MONTANT, REFERENCE,
    // DEBITEUR, COMPTE (the account's number, or the number received), ADMIS ("N" without account),
    // COMPTE_CG_ID.
    db::Query& OuvrirGrille(const QString& etablissement, const QString& origine, const QString& nature);
    // The grid holds rows and every one has an account (validation possible).
    bool GrilleToutesAvecCompte();
    // True when every listed receivable has an account (validation possible).
    static bool ToutesAvecCompte(const std::vector<CreanceEnAttente>& liste);

    // Accounts offered (id, number, label).
    struct Compte {
        std::int64_t id = 0;
        QString numero, libelle;
    };
    std::vector<Compte> ListeComptesAutorisation(const QString& etablissement);
    std::vector<Compte> ListeComptesHorsFS(const QString& etablissement);

    // In one transaction: the account of the given receivables (every pending one of the selection
    // when `creances` is empty), in place. EDBMAJDeadLock on a lock time-out or a duplicate key.
    void ModifierCreances(const QString& etablissement, const QString& origine, const QString& nature,
                          const std::vector<std::int64_t>& creances, std::int64_t compteId);
    // In one transaction: EN_ATTENTE "N" on the pending receivables of the selection that have an
    // account; the number validated.
    int ValideCreances(const QString& etablissement, const QString& origine, const QString& nature);

    // The print's rows (current versions only).
    std::vector<CreanceEnAttente> ImpressionAutres(const QString& etablissement, const QString& origine,
                                                   const QString& nature);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
    QStringList etablissements_;

    std::unique_ptr<db::Query> grille_;

    QString filtreEtablissements(const QString& colonne, db::NamedValues& valeurs) const;
    QString sqlListe(const QString& etablissement, const QString& origine, const QString& nature, bool courantes,
                     db::NamedValues& v) const;
    std::vector<CreanceEnAttente> liste(const QString& etablissement, const QString& origine, const QString& nature,
                                        bool courantes);
    std::vector<Compte> comptes(const QString& etablissement, bool horsFS);
};

}  // namespace qor::ledrin::pending_receivables
