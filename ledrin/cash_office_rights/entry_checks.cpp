#include "ledrin/cash_office_rights/entry_checks.h"

#include "framework/business_objects_cash_office.h"

namespace qor::ledrin::cash_office_rights {

namespace {
Refus refus(int message, const QString& champ) { return {message, {}, champ}; }
Refus refus(const QString& texte, const QString& champ) { return {0, texte, champ}; }
}  // namespace

Refus ControlerDates(int mode, bool temporaire, QDate debut, QDate fin, QDate dateTravail) {
    if (!temporaire) return {};
    const QString champ = QStringLiteral("dtpDateDebut");
    if (mode == mdCreation && debut < dateTravail)
        return refus(QStringLiteral("La date de début de la régie doit être postérieure ou égale à la date du jour."), champ);
    if (!(fin > debut))
        return refus(QStringLiteral("La date de fin de la régie doit être strictement supérieure à la date de début."), champ);
    if (mode == mdCreation && !(fin > dateTravail))
        return refus(QStringLiteral("La date de fin de la régie doit être postérieure à la date du jour."), champ);
    if (debut.daysTo(fin) > 364) return refus(25, champ);
    return {};
}

QString ExtraireCodeService(const QString& texte) {
    QString code;
    for (const QChar c : texte) {
        if (c == QLatin1Char('-')) break;
        if (c == QLatin1Char(' ')) continue;
        if (c.isDigit() || (c >= QLatin1Char('A') && c <= QLatin1Char('z')))
            code += c;
        else
            return {};
    }
    return code;
}

Refus ControlerCompte(const QString& fonction, const QString& numero, const std::vector<CompteRegie>& comptes,
                      bool transferee, const QStringList& actuels, const QString& champ) {
    const QString n = numero.trimmed();
    if (n.isEmpty()) return refus(12, champ);
    bool existe = false, subdivision = false, utilise = false;
    for (const CompteRegie& c : comptes) {
        if (c.numero != n) continue;
        existe = true;
        subdivision = subdivision || c.fonctions.contains(fonction);
        bool regie = false;
        for (const char* f : {"RGAVA", "RGREC", "DEPRG", "RECRG"}) regie = regie || c.fonctions.contains(QLatin1String(f));
        utilise = utilise || (regie && c.utilise && !actuels.contains(c.id));
    }
    if (!existe) return refus(9, champ);
    if (!subdivision) return refus(10, champ);
    if (!transferee && utilise) return refus(11, champ);
    return {};
}

int MessageRegisseurUtilise(const QString& type, const QString& existant) {
    const bool rr = existant == QLatin1String("RR"), ra = existant == QLatin1String("RA");
    if (type == QLatin1String("RR")) return ra ? 304 : 39;
    if (type == QLatin1String("RA")) return rr ? 303 : 40;
    return rr ? 39 : ra ? 40 : 41;
}

Refus ControlerSaisie(const SaisieHabilitation& s, const THabilVavuv& h) {
    const bool recettes = s.type != QLatin1String("RA"), avances = s.type != QLatin1String("RR");
    const bool mixte = recettes && avances;
    if (s.transferee) {
        if (s.grade.trimmed().isEmpty()) return refus(24, QStringLiteral("edGrade"));
    } else {
        if (s.etablissementId.isEmpty()) return refus(99, QStringLiteral("cbEtab"));
        if (s.objet.isEmpty()) return refus(23, QStringLiteral("edObjet"));
        if (s.regisseur.trimmed().isEmpty()) return refus(248, QStringLiteral("cbRegisseur"));
        if (s.grade.isEmpty()) return refus(24, QStringLiteral("edGrade"));
        if (const Refus d = ControlerDates(s.mode, s.temporaire, s.debut, s.fin, s.dateTravail); !d.Ok()) return d;
    }
    const Currency zero;
    if (recettes) {
        if (!(s.recettesMensuelles > zero)) return refus(26, QStringLiteral("edMontMoyMensRec"));
        if (!(s.encaisseMax > zero)) return refus(27, QStringLiteral("edEncaisseMax"));
        if (!mixte) {
            if (s.fondsCaisse < zero) return refus(28, QStringLiteral("edFondsMax"));
            if (!(s.encaisseMax > s.fondsCaisse)) return refus(29, QStringLiteral("edFondsMax"));
        } else if (s.fondsCaisse != zero) {
            return refus(35, QStringLiteral("edFondsMax"));
        }
        if (s.periodiciteRecettes < 1 || s.periodiciteRecettes > 31) return refus(33, QStringLiteral("sePerJustifRE"));
    }
    if (avances) {
        if (!(s.depensesMensuelles > zero)) return refus(36, QStringLiteral("edMontMoyMensDep"));
        if (!(s.avance > zero)) return refus(30, QStringLiteral("edMontAvance"));
        if (s.avance > s.depensesMensuelles + s.depensesMensuelles) return refus(31, QStringLiteral("edMontAvance"));
        if (s.periodiciteAvances < 1 || s.periodiciteAvances > 31) return refus(34, QStringLiteral("sePerJustifAV"));
        const QString code = ExtraireCodeService(s.texteService);
        if (!code.isEmpty() && !s.codesServices.contains(code)) return refus(15, QStringLiteral("cbService"));
    }
    if (s.verifierComptes) {
        const struct {
            bool cote;
            const char* fonction;
            const QString& numero;
            const char* champ;
        } roles[] = {{recettes, "RGREC", s.compteRecHabil, "cbCptRecHabil"},
                     {recettes, "RECRG", s.compteRecSuivi, "cbCptRecSuivi"},
                     {avances, "RGAVA", s.compteAvHabil, "cbCptAvHabil"},
                     {avances, "DEPRG", s.compteAvSuivi, "cbCptAvSuivi"}};
        for (const auto& r : roles)
            if (r.cote)
                if (const Refus c = ControlerCompte(QLatin1String(r.fonction), r.numero, s.comptes, s.transferee,
                                                    s.comptesActuels, QLatin1String(r.champ));
                    !c.Ok())
                    return c;
    }
    const TMoyenReglements& moyens = h.MoyenReglements();
    const bool moyenAvance = moyens.CountAvances() > 0, moyenRecette = moyens.CountRecettes() > 0,
               moyenMixte = moyens.CountMixtes() > 0;
    const bool moyensSuffisants = mixte ? (moyenAvance && moyenRecette) || moyenMixte
                                        : recettes ? moyenRecette : moyenAvance;
    if (!moyensSuffisants)
        return refus(155, mixte && !moyenAvance ? QStringLiteral("lvMoyRegAv") : recettes ? QStringLiteral("lvMoyRegRec")
                                                                                           : QStringLiteral("lvMoyRegAv"));
    const TMoyenReglement* caisse = moyens.GetCaisse();
    if (!caisse || (mixte && !caisse->IsMixte()))
        return refus(123, caisse && caisse->AVANCE_RECETTE() != QLatin1String("RR") ? QStringLiteral("lvMoyRegRec")
                                                                                     : QStringLiteral("lvMoyRegAv"));
    if (moyens.ExisteCarteBancaire() && !((moyens.ExisteCBR() && moyens.ExisteDepotRecettes()) ||
                                          (moyens.ExisteCBD() && moyens.ExisteDepotAvances())))
        return refus(250, QStringLiteral("lvMoyRegRec"));
    if (avances && h.NaturesDepenses().CountUtilisables() < 1) return refus(269, QStringLiteral("lvNatDep"));
    if (recettes && h.NaturesRecettes().CountUtilisables() < 1) return refus(129, QStringLiteral("lvNatRec"));
    return {};
}

}  // namespace qor::ledrin::cash_office_rights
