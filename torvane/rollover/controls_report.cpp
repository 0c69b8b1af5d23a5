/*
 * Turns the results of the checks into a printable report by first flattening them into rows and
 * then laying a grouped report over those rows. Each row carries the number of its part, and the
 * report breaks on that number, so the order in which rows are added is the order of the pages.
 * Titles and detail lines share one text column and are told apart by a flag that the detail band
 * reads as it prints. Callbacks run before each band is printed and adjust its items, which the
 * report owns. Two separate helpers format bank account numbers for other lists.
 */
#include "torvane/rollover/controls_report.h"

#include "platform/report/data_source.h"
#include "torvane/rollover/year_rollover.h"

namespace qor::torvane::rollover {

namespace {

// A section to print and the order of its two kinds of checks, true standing for blocking.
struct Partie {
    SectionControle section;
    QString titre;
    std::vector<bool> genres;  // blocking first, or not
};

}  // namespace

std::unique_ptr<report::Report> CreerEtatControles(const ResultatsControles& resultats, int typeBase, bool regies,
                                                   const TEntetePage& entete) {
    std::vector<Partie> parties;
    if (typeBase == kComptaGenerale || typeBase == kLesDeux)
        parties.push_back({SectionControle::ComptaGenerale, QStringLiteral("LISTE DES CONTROLES DE COMPTABILITE GENERALE"),
                           {true, false}});
    if (typeBase == kComptaBudgetaire || typeBase == kLesDeux)
        parties.push_back({SectionControle::ComptaBudgetaire,
                           QStringLiteral("LISTE DES CONTROLES DE COMPTABILITE BUDGETAIRE"), {true, false}});
    // The cash offices tell what only informs first.
    if (regies) parties.push_back({SectionControle::Regies, QStringLiteral("LISTE DES CONTROLES DE REGIES"), {false, true}});

    auto lignes = std::make_unique<report::TableDataSource>(
        QStringList{QStringLiteral("PARTIE"), QStringLiteral("SECTION"), QStringLiteral("GENRE"), QStringLiteral("TEXTE"),
                    QStringLiteral("TITRE")});
    // Counts each pair of section and kind, even one with nothing to show, so the numbers may have
    // gaps but two pairs cannot share one. With the three sections asked for, the cash offices
    // hold 5 and 6.
    int numero = 0;
    for (const Partie& p : parties) {
        for (const bool bloquant : p.genres) {
            ++numero;
            if (!resultats.TrouveDans(p.section, bloquant)) continue;
            const QString genre = bloquant ? QStringLiteral("Contrôles bloquants") : QStringLiteral("Contrôles non bloquants");
            // Starts afresh for each part, so a title already printed among the blocking checks is
            // printed again among the others.
            QString dernierTitre;
            for (const ControleBasculement& c : TableControles()) {
                if (c.section != p.section || c.bloquant != bloquant) continue;
                const ResultatControle& r = resultats.Resultat(c.code);
                if (!r.trouve) continue;
                // Checks that share a title print under it once.
                if (c.titre != dernierTitre)
                    lignes->addRow({numero, p.titre, genre, c.titre, true});
                // Only neighbours are merged: checks sharing a title must follow one another in
                // the table, apart from ones skipped above.
                dernierTitre = c.titre;
                for (const QString& l : LignesControle(c, r)) lignes->addRow({numero, p.titre, genre, l, false});
            }
        }
    }

    auto r = std::make_unique<report::Report>();
    r->setTitle(QStringLiteral("Aperçu/Impression de l'état"));
    r->setDocumentName(QStringLiteral("Basc - Resultat controles"));
    r->pageSetup().margins = QMarginsF(6.35, 6.35, 6.35, 6.35);
    // The rows change hands here, so they must be complete by this point.
    r->setDataSource(std::move(lignes));
    report::Band& tete = AjouterEntetePage(*r, entete, QStringLiteral("BASCULEMENT COMPTABLE"), QStringLiteral("Exercice "),
                                            TStyleEntete::AcademieDe);
    // Only the general accounts' pages name the agency: its line moves from the page header to the
    // header of their sections.
    const QString kEtablissement = QStringLiteral("ETABLISSEMENT :");
    // Writing the bound as i + 1 keeps an empty header from wrapping round and guarantees the item
    // after the label exists. That next item is hidden as the label's value.
    for (std::size_t i = 0; i + 1 < tete.items().size(); ++i) {
        const auto* t = dynamic_cast<const report::TextItem*>(tete.items()[i].get());
        if (t && t->text() == kEtablissement) {
            tete.items()[i]->setVisible(false);
            tete.items()[i + 1]->setVisible(false);
            break;
        }
    }
    report::Group& partie = r->addGroup(QStringLiteral("Partie"), QStringLiteral("PARTIE"));
    partie.setNewPage(true);
    partie.setReprintHeader(true);
    report::Band& hp = partie.header();
    auto& agence = hp.addText(kEtablissement + QLatin1Char(' ') + entete.Etablissement(), QRectF(0, 0, 197, 4.5));
    auto& section = hp.addField(QStringLiteral("SECTION"), QRectF(0, 1, 197, 6));
    section.setBold(true);
    auto& genre = hp.addField(QStringLiteral("GENRE"), QRectF(0, 8, 197, 5));
    genre.setBold(true);
    const QString titreGeneral = QStringLiteral("LISTE DES CONTROLES DE COMPTABILITE GENERALE");
    // The general section is recognised by its title, which must stay identical to the one given
    // to the part above. The agency line pushes the rest down by 5: section from 1 to 6, kind from
    // 8 to 13, height from 15 to 20. The other branch must restore the values because the band
    // serves each group in turn.
    hp.setBeforePrint([&agence, &section, &genre, titreGeneral](report::BandEvent& e) {
        const bool generale = e.text(QStringLiteral("SECTION")) == titreGeneral;
        const double y = generale ? 5 : 0;
        agence.setVisible(generale);
        section.setRect(QRectF(0, 1 + y, 197, 6));
        genre.setRect(QRectF(0, 8 + y, 197, 5));
        e.band().setHeight(15 + y);
    });
    hp.setHeight(15);
    report::Band& d = r->addBand(report::BandKind::Detail);
    auto& texte = d.addMemo(QString(), QRectF(4, 0.5, 190, 4.5));
    d.setHeight(5);
    d.setBeforePrint([&texte](report::BandEvent& e) {
        const bool titre = e.value(QStringLiteral("TITRE")).toBool();
        texte.setText(e.text(QStringLiteral("TEXTE")));
        // Set on each row, since the same item prints them all and would otherwise stay bold after
        // a title.
        texte.setBold(titre);
    });
    return r;
}

QString CompteEnGroupes(const QString& compte) {
    const QString c = compte.trimmed();
    // Blanks around the number are ignored for this test, yet a number that fails it is returned
    // with them. "FR761234567" becomes "FR76 1234 567".
    if (c.isEmpty() || !c.at(0).isUpper()) return compte;
    QStringList groupes;
    for (qsizetype i = 0; i < c.size(); i += 4) groupes << c.mid(i, 4);
    return groupes.join(QLatin1Char(' '));
}

QString RibDecoupe(const QString& rib) {
    // Cuts by position without checking the length: what follows the 23rd character is dropped,
    // and a short number gives empty pieces while the three blanks remain.
    return QStringList{rib.mid(0, 5), rib.mid(5, 5), rib.mid(10, 11), rib.mid(21, 2)}.join(QLatin1Char(' '));
}

}  // namespace qor::torvane::rollover
