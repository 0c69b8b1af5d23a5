#pragma once
// The prints of the reminders and litigation: the letter (a friendly reminder with a template's text,
// or the notice before legal action with its fixed text), the prior authorisation of legal action
// for the head of establishment, and the bailiff's pair of letters. One letter or block per
// receivable, dated by its latest notice.
#include <QDate>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/report.h"
#include "platform/text/currency.h"

namespace qor::ledrin::reminders {

// One receivable to remind, as the prints show it.
struct CreanceRelancee {
    QString numero, reference, debiteur, adresse1, adresse2, codePostal, ville, nature;
    Currency reste;
    QDate dateAvis;  // its latest notice before legal action (the bailiff's letters)
    // The origin's label and code, the pupil's class, the invoice, the quarter, and whether the
    // receivable's account is paid online.
    QString origine{}, codeOrigine{}, division{}, facture{}, trimestre{};
    bool telepaiement = false;
};

// The accounting office that signs and the account the debtor pays to. `compte` is the plain
// payment block's account line; `bic` and `iban` the online one's. `rattache*`: the establishment
// the letters name under the agency ("Etablissement : "), none when `rattache` is empty.
struct Signataire {
    QString libelleComptable, comptable, adresse1, adresse2, codePostal, ville, titulaire, libelleCompte, compte;
    QDate dateTravail;
    QString agence{}, bic{}, iban{};
    bool telepaiement = false;  // online payment open for the establishment
    QString rattache{}, rattacheAdresse1{}, rattacheAdresse2{}, rattacheCodePostal{}, rattacheVille{};
    // The establishment's town and head, who date and sign the authorisation.
    QString villeEtablissement{}, chefEtablissement{};
};

// The fourth way to pay, printed for a receivable whose account is paid online.
QString LibelleTelepaiement();
// "Nature de la créance" of the authorisation: the reference, the number and, when there is one, the
// nature, one a line.
QString NatureCreance(const CreanceRelancee& c);

enum class GenreLettre { RelanceAmiable = 1, AvisAvantPoursuite = 2 };

std::unique_ptr<report::Report> CreerLettresRelance(const std::vector<CreanceRelancee>& creances, GenreLettre genre,
                                                    const QString& texteModele, const Signataire& s);
// A template shown in the letter with placeholders instead of a receivable's and the office's data.
std::unique_ptr<report::Report> CreerModeleRelance(const QString& texteModele);
std::unique_ptr<report::Report> CreerAutorisationsPoursuite(const std::vector<CreanceRelancee>& creances, const Signataire& s);
std::unique_ptr<report::Report> CreerAvisHuissier(const std::vector<CreanceRelancee>& creances, const Signataire& s);

}  // namespace qor::ledrin::reminders
