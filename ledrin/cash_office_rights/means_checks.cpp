/*
 * Checks one payment-means entry and returns the first rule that fails, so the order of the tests
 * decides which message the user sees. It works on values passed in, without reading the base: the
 * accounts offered, the other means, and what is known of the typed RIB. The account comes first,
 * then code, label and cheques, and last the deposit account.
 */
#include "ledrin/cash_office_rights/means_checks.h"

#include "framework/bank_identifiers.h"

namespace qor::ledrin::cash_office_rights {

namespace {

bool a(const QStringList& fonctions, const char* f) { return fonctions.contains(QLatin1String(f)); }
bool depot(const QStringList& f) { return a(f, "DEPCC") || a(f, "DEPTR"); }

}  // namespace

ResultatMoyen ControlerMoyen(const SaisieMoyen& s, const std::vector<CompteMoyen>& offerts,
                             const std::vector<AutreMoyen>& autres, bool sepa, const QString& zone) {
    const QString numero = s.numeroCompte.trimmed();
    // Stays null when the number is not among the accounts offered. That is refused only in the
    // block below, so the later tests that use the account check the pointer again.
    const CompteMoyen* compte = nullptr;
    for (const auto& c : offerts)
        if (c.numero == numero) compte = &c;
    const bool recettes = s.cote == QLatin1String("MRRRC");
    if (s.mode != 1 && !s.partage) {
        if (!compte) return {76, {}};
        // On creation, outside type "RRA", a deposit account is refused once two other means exist
        // and none is a usable deposit. With a cash means and a cheque means present, a receipt
        // deposit gets 80 and an advance one 270. The count takes in means that are not deleted,
        // usable or not.
        if (s.mode == 0 && compte->Depot() && s.typeHabilitation != QLatin1String("RRA") && numero != s.numeroCompteActuel) {
            int utilisables = 0;
            bool depotUtilisable = false;
            for (const auto& m : autres)
                if (!m.supprime) {
                    ++utilisables;
                    depotUtilisable = depotUtilisable || (m.utilisable && depot(m.fonctions));
                }
            if (utilisables >= 2 && !depotUtilisable) return {recettes ? 80 : 270, {}};
        }
        // The account the means already holds is not counted as used elsewhere, so it can be kept.
        bool utilise = compte->utiliseAilleurs && numero != s.numeroCompteActuel;
        for (const auto& m : autres)
            utilise = utilise || (!m.supprime && m.utilisable && m.code.compare(s.codeActuel, Qt::CaseInsensitive) != 0 &&
                                  m.numeroCompte == numero);
        if (utilise) return {78, {}};
        if (s.mode == 0) {
            // One usable means of each of these kinds per authorisation.
            for (const auto& m : autres) {
                if (m.supprime || !m.utilisable) continue;
                // Both deposit functions count as one kind: a "DEPCC" account is refused when a
                // usable means has "DEPTR".
                bool double_ = compte->Depot() && depot(m.fonctions);
                for (const char* f : {"CAISS", "CHEQB", "CBD", "CBR"})
                    double_ = double_ || (a(compte->fonctions, f) && a(m.fonctions, f));
                if (double_) return {11, {}};
            }
        }
    }
    if (!s.partage) {
        if (s.code.trimmed().isEmpty()) return {81, {}};
        // An unusable means still reserves its code; a deleted one releases it. Case is ignored,
        // and the means may keep its own code.
        for (const auto& m : autres)
            if (!m.supprime && m.code.trimmed().compare(s.code.trimmed(), Qt::CaseInsensitive) == 0 &&
                s.codeActuel.trimmed().compare(s.code.trimmed(), Qt::CaseInsensitive) != 0)
                return {82, {}};
    }
    if (s.libelle.trimmed().isEmpty()) return {134, {}};
    if (compte && a(compte->fonctions, "BORD") && s.cheques) {
        // With "CHEQB" on the account, 200 cheques pass and 201 are refused; without it there is
        // no upper limit.
        if (s.nbCheques <= 0) return {164, {}};
        if (a(compte->fonctions, "CHEQB") && s.nbCheques > 200) return {165, {}};
    }
    if (compte && compte->Depot()) {
        // When an account is still to be opened, only the maximum is required, as there are no
        // bank details to check.
        if (!s.compteDepot) {
            if (s.maximum.isZero()) return {150, {}};
            return {};
        }
        if (s.libelleDepot.trimmed().isEmpty()) return {134, {}};
        if (s.teneur.trimmed().isEmpty() || s.teneur.trimmed() == QString::fromUtf8("Nouvel intitulé")) return {268, {}};
        if (s.maximum.isZero()) return {150, {}};
        if (s.partage) return {};
        if (sepa) {
            QString iban = s.iban;
            iban.remove(QLatin1Char(' '));
            // Both checks tell the user themselves what is wrong.
            if (!ControleIBAN(iban, false) || !ControleBIC(s.bic.trimmed())) return {kDejaSignale, {}};
        }
        // Independent of `sepa`: outside zone "E" the RIB key is checked even after the IBAN and
        // BIC have passed.
        if (zone != QLatin1String("E")) {
            QString rib = s.rib;
            rib.remove(QLatin1Char(' '));
            if (!ControleCleRIB(rib)) return {115, {}};
        }
        switch (s.ribConnu) {
        case RibConnu::AutreRegie: return {113, {}};
        case RibConnu::LibreAutreType: return {a(compte->fonctions, "DEPCC") ? 272 : 271, {}};
        default: break;
        }
    }
    return {};
}

}  // namespace qor::ledrin::cash_office_rights
