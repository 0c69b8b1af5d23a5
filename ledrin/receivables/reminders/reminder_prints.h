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
};

// The accounting office that signs and the account the debtor pays to.
struct Signataire {
    QString libelleComptable, comptable, adresse1, adresse2, codePostal, ville, titulaire, libelleCompte, compte;
    QDate dateTravail;
};

enum class GenreLettre { RelanceAmiable = 1, AvisAvantPoursuite = 2 };

std::unique_ptr<report::Report> CreerLettresRelance(const std::vector<CreanceRelancee>& creances, GenreLettre genre,
                                                    const QString& texteModele, const Signataire& s);
// A template shown in the letter with placeholders instead of a receivable's and the office's data.
std::unique_ptr<report::Report> CreerModeleRelance(const QString& texteModele);
std::unique_ptr<report::Report> CreerAutorisationsPoursuite(const std::vector<CreanceRelancee>& creances, const Signataire& s);
std::unique_ptr<report::Report> CreerAvisHuissier(const std::vector<CreanceRelancee>& creances, const Signataire& s);

}  // namespace qor::ledrin::reminders
