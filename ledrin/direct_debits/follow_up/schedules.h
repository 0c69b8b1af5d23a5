#pragma once
// The schedules of the debtors (TdmAssistEcheanciers): for each debtor collected by direct debit, the
// due dates not yet drawn with the sum of his pupils' tariffs, "(*)" marking an adjustment one; the
// checks before a print (due dates, missing tariffs, debtors at zero) and, once the letters are
// printed, the amount and date recorded on the debtors printed, and only on them, in one transaction
// that computes the amounts again. No widgets.
#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "framework/session_context.h"
#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor {
class TdmMain;
}

namespace qor::ledrin::direct_debits::follow_up {

struct LigneEcheancier {
    QDate reglement;
    Currency montant;
    bool ajustement = false;
    QString Marque() const { return ajustement ? QStringLiteral("(*)") : QString(); }
};

struct EcheancierDebiteur {
    std::int64_t debiteurId = 0;
    QString nom, prenom, adresse1, adresse2, codePostal, ville, titulaire, rum, iban, bic;
    Currency enregistre;  // MONTANT_ECHEANCIER, the amount of the last print
    std::vector<LigneEcheancier> lignes;
    QStringList eleves;  // "- name first name : quality[, Catégorie : label]"
    Currency Montant() const { return lignes.empty() ? Currency() : lignes.front().montant; }
};

// Who writes the letters: the establishment (an SACD's support establishment) and its agency.
struct ExpediteurEcheancier {
    QString etablissement, telephone, fax, email, ics;
    QString agence, adresse1, adresse2, codePostal, ville, comptable, agenceTelephone, agenceFax, agenceEmail;
};

class TdmAssistEcheanciers {
  public:
    TdmAssistEcheanciers(TdmMain& dm, const SessionContext& ctx);
    // The refusal to show, empty when the schedules may be printed.
    QString ControlerEcheancier(const QString& etablissement);
    // The establishment's due dates, drawn or not.
    int NombreEcheances(const QString& etablissement);
    // A debtor collected whose pupils' tariffs come to nothing.
    bool ControlerMontantsNuls(const QString& etablissement);
    // The debtors' schedules by name; `changes` keeps those whose recorded amount differs, `ids` (when
    // not empty, bound) only those debtors.
    std::vector<EcheancierDebiteur> Echeanciers(const QString& etablissement, bool changes,
                                                const std::vector<std::int64_t>& ids = {});
    ExpediteurEcheancier LireExpediteur(const QString& etablissement);
    // Once printed: the amount and the working date on these debtors, their amounts computed again.
    void MajDebiteurs(const QString& etablissement, const std::vector<std::int64_t>& imprimes);
    // The letters of these debtors handed to `montrer`; when it says they went out, their amounts
    // recorded (MajDebiteurs). True when printed.
    bool ImprimerEcheanciers(const QString& etablissement, const std::vector<EcheancierDebiteur>& debiteurs,
                             const std::function<bool(report::Report&)>& montrer);

  private:
    TdmMain& dm_;
    SessionContext ctx_;
};

// The letters, one page per debtor.
std::unique_ptr<report::Report> CreerEcheanciers(const ExpediteurEcheancier& exp, const QDate& dateTravail,
                                                 const std::vector<EcheancierDebiteur>& debiteurs);

}  // namespace qor::ledrin::direct_debits::follow_up
