/*
 * Checks the codes and labels typed for domains, activities, services and purchase procedures, and
 * answers with refusals to show; nothing is written here. Duplicates are found through the counts
 * of TdmReferences, where a negative count means that the check itself failed. Values are trimmed
 * first, and in modification a code or label is looked up only if it differs from the one
 * received, since an unchanged one would find its own row. A refused code stops the later lookups,
 * but character refusals can be listed beside it.
 */
#include "pilvo/references/reference_checks.h"

#include "pilvo/references/references.h"

namespace qor::pilvo::references {

namespace {

const QString kCodeExistant = QStringLiteral("Le code que vous avez saisi est déjà existant");
const QString kRacineExistante = QStringLiteral("La racine du code que vous avez saisi est déjà existante");
const QString kLibelleExistant = QStringLiteral("Le libellé que vous avez saisi est déjà existant");

// Only unaccented letters, digits, space, hyphen and underscore pass, plus '+' on request; "é" is
// refused.
bool autorise(QChar c, bool plus) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ' || u == '-' ||
           u == '_' || (plus && u == '+');
}

// A count's answer: above 0 the "exists" message, below 0 the check's own failure.
bool refuserCompte(std::vector<Refus>& refus, int n, const QString& existe, const QString& erreur,
                   Refus::Champ champ = Refus::Code) {
    // Both outcomes return true, which callers take as the signal to skip the next lookup; only 0
    // lets them go on.
    if (n > 0) refus.push_back({champ, existe});
    if (n < 0) refus.push_back({champ, erreur});
    return n != 0;
}

// Adds at most one refusal, naming the refused characters together.
void caracteres(std::vector<Refus>& refus, const QString& code) {
    const QString mauvais = CaracteresRefuses(code);
    if (!mauvais.isEmpty())
        refus.push_back({Refus::Code, QStringLiteral("Les caractères suivants ne sont pas autorisés : ") + mauvais});
}

}  // namespace

// Refused characters are returned in order and repeats are kept: "été+1" gives "éé+", or "éé" when
// `plus` is set. An ampersand comes out twice, so "A&B" gives "&&".
QString CaracteresRefuses(const QString& code, bool plus) {
    QString out;
    for (QChar c : code) {
        if (autorise(c, plus)) continue;
        out += c;
        if (c == QLatin1Char('&')) out += c;
    }
    return out;
}

std::vector<Refus> ControleDomaine(TdmReferences& dm, ModeSaisie mode, std::int64_t id, const QString& codeRecu,
                                   const QString& libelleRecu, const QString& code, const QString& libelle) {
    std::vector<Refus> refus;
    const QString c = code.trimmed(), l = libelle.trimmed();
    // Tested after trimming and in both modes, so " 0 " is refused too. It returns at once, before
    // any query, as the only refusal; "00" goes on to the normal checks.
    if (c == QLatin1String("0")) return {{Refus::Code, QStringLiteral("Création du domaine 0 non autorisée.")}};
    const bool creation = mode == ModeSaisie::Creation;
    bool echec = false;
    if (creation || c != codeRecu.trimmed()) {
        echec = refuserCompte(refus, dm.NbCodeDomaine(c), kCodeExistant,
                              QStringLiteral("Erreur lors du contrôle du code du domaine"));
        // The root is looked up only when the code itself is free, so a duplicate code does not
        // bring two messages.
        if (!echec)
            echec = refuserCompte(refus, dm.NbRacineCodeDomaine(id, c), kRacineExistante,
                                  QStringLiteral("Erreur lors du contrôle de la racine du code du domaine"));
    }
    // Reached with `echec` still false when the code did not change, so a new label is checked on
    // its own.
    if (!echec && (creation || l != libelleRecu.trimmed()))
        refuserCompte(refus, dm.NbLibelleDomaine(l), kLibelleExistant,
                      QStringLiteral("Erreur lors du contrôle du libellé du domaine"), Refus::Libelle);
    // Runs even for an unchanged code or after a duplicate, so an existing code with a refused
    // character is reported on each modification.
    caracteres(refus, c);
    return refus;
}

// An empty result means accepted, and an empty code is accepted. Only the first character counts,
// without trimming: "2X" passes, "3X" and " 1" do not.
QString ControleCodeActivitePropose(const QString& code) {
    if (code.isEmpty()) return QString();
    const QChar premier = code.at(0);
    if (premier == QLatin1Char('0') || premier == QLatin1Char('1') || premier == QLatin1Char('2')) return QString();
    return QStringLiteral("Le code activité doit commencer par les caractères 0, 1 ou 2");
}

std::vector<Refus> ControleActivite(TdmReferences& dm, ModeSaisie mode, std::int64_t id, bool subdivision,
                                    const QString& codeRecu, const QString& code, int origine) {
    std::vector<Refus> refus;
    const QString c = code.trimmed();
    if (mode == ModeSaisie::Creation || c != codeRecu.trimmed()) {
        bool echec = refuserCompte(refus, dm.NbCodeActivite(c), kCodeExistant,
                                   QStringLiteral("Erreur lors du contrôle du code d'activité"));
        // A subdivision skips the root lookup and the origin rule after it; only its full code
        // must be free.
        if (!echec && !subdivision)
            echec = refuserCompte(refus, dm.NbRacineCodeActivite(id, c), kRacineExistante,
                                  QStringLiteral("Erreur lors du contrôle de la racine du code d'activité"));
        // Comes last, so the origin refusal appears only when both lookups found nothing.
        if (!echec && !subdivision && origine == 1)
            refus.push_back({Refus::Code, QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une "
                                                         "subdivision est possible dans ce cas.")});
    }
    caracteres(refus, c);
    return refus;
}

// The two cases exclude each other: with `racinePredefinie` only the 0CAP- and 0PAR- prefixes are
// refused, without it only a leading 1. "1ABC" is therefore accepted in the first case and refused
// in the second. Upper-casing makes "0cap-x" match as well.
QString RefusActiviteALaVolee(const QString& code, bool racinePredefinie) {
    const QString c = code.trimmed().toUpper();
    if (racinePredefinie)
        return c.startsWith(QLatin1String("0CAP-")) || c.startsWith(QLatin1String("0PAR-"))
                   ? QStringLiteral("Vous ne pouvez pas subdiviser les activités suivantes : [0CAP-] et [0PAR-] .")
                   : QString();
    if (c.startsWith(QLatin1Char('1')))
        return QStringLiteral("Vous ne pouvez pas créer une activité de l'Etat, seule une subdivision est possible dans ce cas.");
    return {};
}

std::vector<Refus> ControleService(TdmReferences& dm, ModeSaisie mode, std::int64_t id, const QString& codeRecu,
                                   const QString& code) {
    std::vector<Refus> refus;
    const QString c = code.trimmed();
    if (mode == ModeSaisie::Creation || c != codeRecu.trimmed()) {
        // True means a refusal was added, so the root is looked up only for a free code.
        // Characters are not checked for services.
        if (!refuserCompte(refus, dm.NbCodeServiceRef(c), kCodeExistant,
                           QStringLiteral("Erreur lors du contrôle du code du service")))
            refuserCompte(refus, dm.NbRacineCodeServiceRef(id, c), kRacineExistante,
                          QStringLiteral("Erreur lors du contrôle de la racine du code du service"));
    }
    return refus;
}

std::vector<Refus> ControleProcAchat(TdmReferences& dm, ModeSaisie mode, const QString& codeRecu,
                                     const QString& libelleRecu, const QString& code, const QString& libelle) {
    std::vector<Refus> refus;
    const QString c = code.trimmed(), l = libelle.trimmed();
    const bool creation = mode == ModeSaisie::Creation;
    bool echec = false;
    if (creation || c != codeRecu.trimmed()) {
        // Here '+' is allowed, and the characters are checked only for a new or changed code. The
        // result does not feed `echec`, so the duplicate lookup still runs and both refusals can
        // appear.
        const QString mauvais = CaracteresRefuses(c, true);
        if (!mauvais.isEmpty())
            refus.push_back({Refus::Code, QStringLiteral("\"") + mauvais +
                                              QStringLiteral("\" : caractère(s) non autorisé(s) pour la saisie du code")});
        echec = refuserCompte(refus, dm.NbCodeProcAchat(c), kCodeExistant,
                              QStringLiteral("Erreur lors du contrôle du code de la procédure"));
    }
    // A label is compared only once the code has raised no lookup refusal; refused characters
    // alone do not prevent it.
    if (!echec && (creation || l != libelleRecu.trimmed()))
        refuserCompte(refus, dm.NbLibelleProcAchat(l), kLibelleExistant,
                      QStringLiteral("Impossible de vérifier l'unicité du libellé de la procédure"), Refus::Libelle);
    return refus;
}

}  // namespace qor::pilvo::references
