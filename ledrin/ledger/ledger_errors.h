#pragma once
// The failures of the general ledger's data modules, one class per failure a window handles apart,
// and the texts users read for them. Server errors that the windows map themselves (duplicate key,
// lock time-out, the refusal of a business rule) stay db::DbError; the helpers below recognise them.
#include <QString>

#include "framework/exceptions.h"

namespace qor::ledrin::ledger {

// ---- texts ----
namespace msg {
// entries
inline const QString FlagE = QStringLiteral(
    "Une génération d'écritures ou validation de session est déjà en cours. Veuillez ré-essayer.");
inline const QString ModificationValidee =
    QStringLiteral("Une validation d'écriture a été effectuée, vous ne pouvez donc pas modifier l'écriture.");
inline const QString SuppressionValidee = QStringLiteral(
    "Une validation d'écriture a été effectuée, vous ne pouvez donc pas supprimer l'écriture.");
inline const QString CreationImpossible = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur, création impossible.");
inline const QString AucuneEcriture = QStringLiteral("Aucune Ecriture en attente...");
inline const QString SuppressionImpossible = QStringLiteral("Impossible de supprimer : ");
inline const QString ContrepartieMultipleDAO =
    QStringLiteral("Contrepartie multiple interdite dans une écriture générant une DAO.");
inline const QString ReferenceInterdite = QStringLiteral("La référence saisie est interdite.");
inline const QString MemeCompte = QStringLiteral("Le même compte a été saisi par un autre utilisateur.");
inline const QString CumulSaisie =
    QStringLiteral("Le cumul du compte devient négatif.\rModifiez le montant.");
inline const QString CumulSuppression =
    QStringLiteral("Le cumul du compte devient négatif.\rLa suppression est impossible.");
inline const QString EcritureDesequilibree = QStringLiteral("L'écriture n'est pas équilibrée.");
inline const QString SaisieInterrompue =
    QStringLiteral("La saisie de l'écriture a été annulée. Fermez la fenêtre et recommencez.");
inline const QString EcritureSupprimee =
    QStringLiteral("Cette écriture a été supprimée par un autre utilisateur.");
inline const QString MontantNul = QStringLiteral("Le montant de la ligne ne peut pas être nul.");
inline const QString MontantTropGrand =
    QStringLiteral("Le montant est trop grand : il doit rester inférieur à 100 000 000 000.");
inline const QString ReferenceTropLongue = QStringLiteral("La référence ne peut pas dépasser 30 caractères.");
inline const QString ContrepartieManuelle =
    QStringLiteral("La ligne de contrepartie d'un bilan d'entrée ne peut être ni modifiée ni supprimée.");
// the opening entries' line reference, fixed
inline const QString ReferenceBilanEntree = QStringLiteral("BILAN D'ENTREE");

// session validation
inline const QString DateValidation = QStringLiteral(
    "La date de travail est antérieure à la dernière date de validation ou n'appartient pas à l'exercice.");
inline const QString ValidationConcurrente = QStringLiteral(
    "Les informations que vous manipulez ont été modifiées par un autre utilisateur et ne peuvent pas être "
    "sauvegardées.\rVeuillez réessayer la validation ");
inline const QString ErreurValidation =
    QStringLiteral("Erreur lors de la validation des écritures du brouillard ");
inline const QString SessionGeneraleValidee =
    QStringLiteral("La session de valeurs générales est validée au ");
inline const QString SessionInactiveValidee =
    QStringLiteral("La session de valeurs inactives est validée au ");
inline const QString SessionNonValidee = QStringLiteral("La validation de session n'a pas été effectuée");

// chart of accounts
inline const QString ComptePereUtilise = QStringLiteral("Compte père déjà utilisé");
inline const QString SubdivisionUtilisee = QStringLiteral("Subdivision déjà utilisée");
inline const QString NumeroDuplique = QStringLiteral("Numéro de compte dupliqué");
inline const QString CompteModifieTiers = QStringLiteral("Compte modifié par un tiers");
inline const QString CompteDejaUtilise = QStringLiteral("Compte déjà utilisé");
inline const QString SubdivisionModifieeTiers = QStringLiteral("Subdivision modifiée par un tiers");
inline const QString ComptePereModifieTiers = QStringLiteral("Compte père modifié par un tiers");
inline const QString NomenclaturesModifieesTiers = QStringLiteral("Nomenclatures modifiées par un tiers");
inline const QString NumeroObligatoire = QStringLiteral("La saisie du numéro de compte est obligatoire.");
inline const QString LibelleObligatoire = QStringLiteral("La saisie du libellé du compte est obligatoire.");
inline const QString NumeroTropLong =
    QStringLiteral("Le numéro de compte ne peut pas dépasser 10 caractères.");
inline const QString LibelleTropLong =
    QStringLiteral("Le libellé du compte ne peut pas dépasser 30 caractères.");
inline const QString NomenclaturesValideesSaisie = QStringLiteral(
    "Les nomenclatures ont été validées par un autre utilisateur et ne peuvent plus être modifiées. Veuillez "
    "annuler votre saisie et rafraîchir votre affichage.");
inline const QString NomenclaturesValideesSuppression = QStringLiteral(
    "Les nomenclatures ont été validées par un autre utilisateur et ne peuvent plus être modifiées. "
    "Impossible de "
    "supprimer le compte n°");
inline const QString ComptesMemeRacine = QStringLiteral(
    "Impossible de valider les nomenclatures. Il existe des comptes non subdivisables et de même racine.");
inline const QString SubdivisionObligatoire = QStringLiteral(
    "Ce compte est à subdivision obligatoire. Vous devez donc préciser au moins une subdivision.");
inline const QString SubdivisionExisteDeja = QStringLiteral("Cette subdivision existe déjà.");
inline const QString CompteNonSubdivisable = QStringLiteral("Ce compte ne peut pas être subdivisé.");
inline const QString AffectationMultipleImpossible = QStringLiteral(
    "Vous avez essayé d'affecter plusieurs comptes simultanément mais l'un d'entre eux ne peut pas l'être. "
    "Veuillez "
    "modifier votre sélection.");
inline const QString AucuneAffectationCommune =
    QStringLiteral("Aucun compte d'affectation commun aux lignes sélectionnées");
inline const QString AffectationInterdite =
    QStringLiteral("Ce compte ne peut pas être choisi comme compte d'affectation.");
QString SubdivisionMemeRacine(const QString& numeroPere);
QString SubdivisionDifferente(const QString& numeroPere);
}  // namespace msg

// ---- entries ----
// The entry was validated (by a session validation) since the list showed it.
class EEcritureValidee : public EQorError {
  public:
    using EQorError::EQorError;
};
// The entry no longer exists (another user deleted it).
class EEcritureSupprimee : public EQorError {
  public:
    EEcritureSupprimee() : EQorError(msg::EcritureSupprimee) {}
};
// The transaction of the entry being edited is gone (rolled back by the program's error handler):
// the entry window must close instead of writing into it.
class ESaisieInterrompue : public EQorError {
  public:
    ESaisieInterrompue() : EQorError(msg::SaisieInterrompue) {}
};
// Ten draft numbers in a row were taken by other users.
class ECreationEcritureImpossible : public EQorError {
  public:
    ECreationEcritureImpossible() : EQorError(msg::CreationImpossible) {}
};
class EEcritureDesequilibree : public EQorError {
  public:
    EEcritureDesequilibree() : EQorError(msg::EcritureDesequilibree) {}
};
class EContrepartieMultipleDAO : public EQorError {
  public:
    EContrepartieMultipleDAO() : EQorError(msg::ContrepartieMultipleDAO) {}
};
// The establishment's flag "E" is held: an entry generation or a session validation is running.
class EValidationEnCours : public EQorError {
  public:
    EValidationEnCours() : EQorError(msg::FlagE) {}
};
// A value typed by the user breaks a rule; the message says which. Nothing was written.
class ESaisieInvalide : public EQorError {
  public:
    using EQorError::EQorError;
};

// ---- chart of accounts ----
class EDBMAJPereUtilise : public EQorError {
  public:
    EDBMAJPereUtilise() : EQorError(msg::ComptePereUtilise) {}
};
class EDBMAJFilsUtilise : public EQorError {
  public:
    EDBMAJFilsUtilise() : EQorError(msg::SubdivisionUtilisee) {}
};
// Another user validated the nomenclature while this one was changing the free chart.
class ENomenclatureValidee : public EQorError {
  public:
    using EQorError::EQorError;
};
class EComptesMemeRacine : public EQorError {
  public:
    EComptesMemeRacine() : EQorError(msg::ComptesMemeRacine) {}
};
class ESubdivisionObligatoire : public EQorError {
  public:
    ESubdivisionObligatoire() : EQorError(msg::SubdivisionObligatoire) {}
};

// ---- server errors ----
// The server's error number of a database error; 0 for any other exception.
unsigned CodeErreurServeur(const std::exception& e);
// True for a refusal of the rule that keeps every account's cumulated debit and credit positive.
bool EstRefusCumul(const std::exception& e);

}  // namespace qor::ledrin::ledger
