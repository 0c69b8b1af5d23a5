/*
 * Validates a receipt or expense nature and reads the base for the facts that validation needs.
 * ControlerNature applies the rules in order, stops at the first failure and names the field to
 * return to; it reaches saved data only through its two callbacks, whose questions CompteUtilise
 * and IsNatureSupprimee can answer. The module's three look-ups run inside `verifier`, which gives
 * them the same handling of failures. ComptesOfferts and RefusLongueurNature are plain functions
 * on their arguments.
 */
#include "ledrin/cash_office_rights/nature_checks.h"

#include "framework/exceptions.h"
#include "framework/main_data_module.h"
#include "platform/db/statement.h"
#include "platform/text/formats.h"

namespace qor::ledrin::cash_office_rights {

ResultatNature ControlerNature(const SaisieNature& s, const std::vector<CompteNature>& comptes,
                               const std::vector<AutreNature>& autres, Currency maximumAutorise,
                               const std::function<bool(const QString&)>& compteUtiliseAilleurs,
                               const std::function<bool(const QString&)>& codeSupprime) {
    const bool depense = s.genre == GenreNature::Depense;
    // A receipt nature's account is chosen once; an expense nature's in every mode.
    if (s.ajout || depense) {
        const QString numero = s.numeroCompte.trimmed();
        if (numero.isEmpty()) return {12, {}, ChampNature::Compte};
        bool autorise = false;
        // The number must match an account that also holds the authorisation; being in the list is
        // not enough.
        for (const auto& c : comptes) autorise = autorise || (c.numero == numero && c.autorise);
        if (!autorise) return {76, {}, ChampNature::Compte};
        // An unchanged account number skips the callback, so a nature is not refused because of
        // its own saved row. An empty callback counts as "not used".
        bool utilise = numero != s.numeroCompteActuel && compteUtiliseAilleurs && compteUtiliseAilleurs(numero);
        // Covers the natures in the dialog's list, including changes the saved data does not show
        // yet. The nature being edited is passed over by its former code.
        for (const auto& a : autres)
            utilise = utilise || (!a.supprimee && a.utilisable && a.code.compare(s.codeActuel, Qt::CaseInsensitive) != 0 &&
                                  a.numeroCompte == numero);
        if (utilise) return {78, {}, ChampNature::Compte};
    }
    const QString code = s.code.trimmed();
    if (code.isEmpty()) return {81, {}, ChampNature::Code};
    // An empty label passes this test and is refused further down with 134. RefusLongueurNature
    // looks at the code first, so the field is chosen the same way: an eight-character code sends
    // the user to the code even if the label is too long as well.
    if (const QString refus = RefusLongueurNature(code, s.libelle); !refus.isEmpty())
        return {0, refus, code.size() > kLongueurCodeNature ? ChampNature::Code : ChampNature::Libelle};
    // The comparison ignores case, so "indeter" is refused too. Expense natures may use this code.
    if (!depense && code.toUpper() == QLatin1String("INDETER"))
        return {0, QString::fromUtf8("Le code INDETER n'est pas autorisé lors de l'habilitation d'une nature de recette"),
                ChampNature::Code};
    const int supprimee = depense ? 133 : 132;
    // A code that differs from the former one only by case counts as unchanged and skips both
    // look-ups. For a new nature the former code is empty, so they run.
    if (code.compare(s.codeActuel.trimmed(), Qt::CaseInsensitive) != 0) {
        if (codeSupprime && codeSupprime(code)) return {supprimee, {}, ChampNature::Code};
        // A code found in the list gives 82 when its nature is usable, and the withdrawn-code
        // message when it is not. Deleted entries release their code.
        for (const auto& a : autres)
            if (!a.supprimee && a.code.trimmed().compare(code, Qt::CaseInsensitive) == 0)
                return {a.utilisable ? 82 : supprimee, {}, ChampNature::Code};
    }
    if (s.libelle.trimmed().isEmpty()) return {134, {}, ChampNature::Libelle};
    if (depense) {
        // An amount that is no number is no maximum.
        const auto m = readNumber(s.maximum);
        if (!m || *m <= Currency()) return {150, {}, ChampNature::Maximum};
        if (*m > maximumAutorise) return {151, {}, ChampNature::Maximum};
    }
    return {};
}

// Lengths are taken after trimming, so surrounding blanks do not count: a seven-character code
// passes and an eight-character one is refused. When both values are too long, only the code is
// reported.
QString RefusLongueurNature(const QString& code, const QString& libelle) {
    if (code.trimmed().size() > kLongueurCodeNature)
        return QString::fromUtf8("Le code de la nature « %1 » dépasse %2 caractères.").arg(code.trimmed()).arg(kLongueurCodeNature);
    if (libelle.trimmed().size() > kLongueurLibelleNature)
        return QString::fromUtf8("Le libellé de la nature « %1 » dépasse %2 caractères.").arg(libelle.trimmed()).arg(kLongueurLibelleNature);
    return {};
}

std::vector<CompteNature> ComptesOfferts(const std::vector<CompteNature>& comptes, const QString& zone,
                                         const QString& service) {
    const QString prefixe = service.trimmed();
    // In zone "E", service "61" keeps account 6112 and drops 6225. A service that is empty or
    // starts with another character leaves the list whole, as does any other zone.
    if (zone != QLatin1String("E") || !prefixe.startsWith(QLatin1Char('6'))) return comptes;
    std::vector<CompteNature> out;
    for (const auto& c : comptes)
        if (c.numero.startsWith(prefixe)) out.push_back(c);
    return out;
}

namespace {

// A look-up that fails is logged with the server's words; the dialog tells the catalogue's message.
template <typename F>
auto verifier(TdmMain& dm, const QString& journal, int message, F&& f) {
    // Runs the look-up and hands back its result unchanged; any std::exception it throws leaves
    // here as an EQorError, so callers have one type to handle.
    try {
        return f();
    } catch (const EQorError&) {
        // Already in the form callers expect, so it goes on as it is, without being logged here or
        // given the catalogue text. This handler has to stay ahead of the general one.
        throw;
    } catch (const std::exception& e) {
        // The technical cause goes to the log only; the exception thrown next carries the
        // catalogue's wording for the user.
        dm.Log('W', journal + QLatin1Char(' ') + QString::fromUtf8(e.what()), QStringLiteral("TdmNaturesDepRec"));
        throw EQorError(dm.GetMessageTexte(message));
    }
}

}  // namespace

std::vector<CompteCandidat> TdmNaturesDepRec::ComptesAutorises(GenreNature genre, const QString& etablissementId) {
    return verifier(dm_, QString::fromUtf8("LEDRIN : Impossible de lire les comptes autorisés pour les natures de recettes et dépenses !"),
                    152, [&] {
        // Placed inside the lambda so that a failing refresh is logged and translated like a
        // failing query.
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        std::vector<CompteCandidat> out;
        auto q = db::OpenStatement(dm_.MyConnection(), QStringLiteral(
            "SELECT C.COMPTE_CG_ID, C.NUMERO, C.LIBELLE FROM COMPTES_CG C "
            "JOIN AUTORISE_COMPTE A ON A.COMPTE_REFERENCE_ID = C.COMPTE_REFERENCE_ID "
            "WHERE C.ETABLISSEMENT_ID = :e AND A.AUTORISATION_ID = :a ORDER BY C.NUMERO, C.LIBELLE"),
            {{QStringLiteral("e"), etablissementId},
             {QStringLiteral("a"), genre == GenreNature::Depense ? QStringLiteral("RGDEP") : QStringLiteral("RRAG")}});
        for (q->First(); !q->Eof(); q->Next())
            out.push_back({q->Fields(0).AsString().trimmed(), q->Fields(1).AsString().trimmed(), q->Fields(2).AsString().trimmed()});
        return out;
    });
}

// Searches the table of the given kind across authorisations, so a code withdrawn in one is found
// from another.
bool TdmNaturesDepRec::IsNatureSupprimee(GenreNature genre, const QString& code) {
    return verifier(dm_, QString::fromUtf8("LEDRIN : Erreur lors de la vérification des natures de recettes/dépenses ! "
                                           "Fonction : TdmNaturesDepRec.isNatureSupprimee"),
                    148, [&] {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        // The table name is one of two literals, as a name cannot be bound as a parameter; the
        // code itself is bound.
        const QString table = genre == GenreNature::Depense ? QStringLiteral("NATURES_DEPENSES") : QStringLiteral("NATURES_RECETTES");
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CODE = :c AND UTILISABLE = 'N'").arg(table),
                                 {{QStringLiteral("c"), code.trimmed()}}) > 0;
    });
}

// Sees saved rows only. Natures entered but not yet saved reach ControlerNature through `autres`,
// so the two sources complete each other.
bool TdmNaturesDepRec::CompteUtilise(GenreNature genre, const QString& etablissementId, const QString& numero,
                                     long long habilitationId) {
    // The log text names the kind, while the user gets message 148 for both.
    const QString journal = genre == GenreNature::Depense
                                ? QString::fromUtf8("LEDRIN : Erreur lors de la vérification des natures de dépenses  ! "
                                                    "Fonction : TdmNaturesDepRec.VerifSiCptCGUtiliseNatDep")
                                : QString::fromUtf8("LEDRIN : Erreur lors de la vérification des natures de recettes  ! "
                                                    "Fonction : TdmNaturesDepRec.VerifSiCptCGUtiliseNatRec");
    return verifier(dm_, journal, 148, [&] {
        if (!dm_.InTransaction()) dm_.RafraichirInstantane();
        const QString table = genre == GenreNature::Depense ? QStringLiteral("NATURES_DEPENSES") : QStringLiteral("NATURES_RECETTES");
        return db::ScalarInteger(dm_.MyConnection(),
                                 QStringLiteral("SELECT COUNT(*) FROM %1 N JOIN COMPTES_CG C ON C.COMPTE_CG_ID = N.COMPTE_CG_ID "
                                                "WHERE C.ETABLISSEMENT_ID = :e AND C.NUMERO = :n AND N.UTILISABLE = 'O' "
                                                "AND N.HABILITATION_VAVUV_ID = :h").arg(table),
                                 {{QStringLiteral("e"), etablissementId}, {QStringLiteral("n"), numero},
                                  {QStringLiteral("h"), habilitationId}}) == 1;
    });
}

}  // namespace qor::ledrin::cash_office_rights
