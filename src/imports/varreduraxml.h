#pragma once

#include <QIODevice>
#include <QStringDecoder>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelm
{

// A forward-only scanner of one XML part, for the worksheets of a workbook: elements with their
// attributes and the text between them, read in blocks from `entrada`. It knows what a
// worksheet uses and no more: the five named entities and character references, comments,
// processing instructions, CDATA sections and namespace prefixes (names come without them).
// A document type declaration, a tag left open, unbalanced tags or an unknown entity is an
// error: no spreadsheet program writes one, and QXmlStreamReader costs about five times as much
// for a worksheet's hundreds of thousands of cells. Text is UTF-8; a part declared in another
// encoding (UTF-16, say) is converted as it is read.
class VarreduraXml
{
public:
    enum class Evento : unsigned char {
        Inicio, // an element's start tag; a self-closing one is followed by its Fim
        Fim,
        Texto, // character data (CDATA sections included) between two tags, entities decoded
        FimDoDocumento,
        Erro
    };

    explicit VarreduraXml(QIODevice &entrada);

    Evento proximo();

    // The element's name without its prefix (Inicio, Fim).
    std::string_view nome() const { return m_nome; }
    // An attribute of the start tag without a prefix, entities decoded; empty when absent.
    // Valid until the next call of proximo().
    std::string_view atributo(std::string_view nome) const;
    // The text (Texto). Text longer than LimiteTexto bytes is cut there.
    const std::string &texto() const { return m_texto; }

    static constexpr std::size_t LimiteTexto = 64 * 1024;

private:
    struct Atributo {
        std::string_view nome;
        std::string_view valor;
    };

    bool carregar();
    bool garantir(std::size_t bytes);
    bool buscar(std::size_t &desde, std::string_view fim);
    void anexarTexto(std::string_view trecho);
    enum class Analise : unsigned char { Pronta, Incompleta, Invalida };
    Evento tag();
    Analise analisarTag();
    Evento erro();
    static bool decodificar(std::string_view bruto, std::string &destino, bool cortado);
    bool lerDeclaracao();

    QIODevice &m_entrada;
    std::optional<QStringDecoder> m_conversor;
    std::string m_dados;
    std::size_t m_posicao = 0;
    bool m_acabou = false;
    bool m_erro = false;
    bool m_inicio = true;

    std::string_view m_nome;
    bool m_fechar = false; // the last start tag closed itself: its Fim comes next
    std::string m_texto;
    std::string m_bruto; // the text as the part holds it, entities and all
    bool m_cortado = false;
    std::vector<Atributo> m_atributos;
    std::deque<std::string> m_valores;   // attribute values that held entities, decoded (stable)
    std::vector<std::string> m_pilha;    // open elements, with their prefixes
    std::vector<std::size_t> m_prefixos; // the length of each one's prefix and colon
    Evento m_eventoTag = Evento::Erro;
    std::size_t m_profundidade = 0;
    bool m_raiz = false;
};

} // namespace kelm
