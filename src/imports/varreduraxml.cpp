#include "imports/varreduraxml.h"

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace kelm
{

namespace
{

constexpr std::size_t Bloco = 64 * 1024;
// A tag, comment or CDATA section longer than this is no worksheet's.
constexpr std::size_t MaiorTrecho = 1024 * 1024;

bool espaco(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view semPrefixo(std::string_view nome)
{
    const std::size_t doisPontos = nome.find(':');
    return doisPontos == std::string_view::npos ? nome : nome.substr(doisPontos + 1);
}

void anexarUtf8(std::string &destino, char32_t c)
{
    if (c < 0x80) {
        destino += char(c);
    } else if (c < 0x800) {
        destino += char(0xC0 | (c >> 6));
        destino += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        destino += char(0xE0 | (c >> 12));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    } else {
        destino += char(0xF0 | (c >> 18));
        destino += char(0x80 | ((c >> 12) & 0x3F));
        destino += char(0x80 | ((c >> 6) & 0x3F));
        destino += char(0x80 | (c & 0x3F));
    }
}

// "lt", "#233", "#xE9": the character, or nothing for an unknown or invalid entity.
std::optional<char32_t> entidade(std::string_view nome)
{
    if (nome == "lt")
        return U'<';
    if (nome == "gt")
        return U'>';
    if (nome == "amp")
        return U'&';
    if (nome == "quot")
        return U'"';
    if (nome == "apos")
        return U'\'';
    if (nome.size() < 2 || nome.front() != '#')
        return std::nullopt;
    int base = 10;
    nome.remove_prefix(1);
    if (nome.front() == 'x') {
        base = 16;
        nome.remove_prefix(1);
    }
    std::uint32_t c = 0;
    const auto [fim, erro] = std::from_chars(nome.data(), nome.data() + nome.size(), c, base);
    if (erro != std::errc() || fim != nome.data() + nome.size() || nome.empty())
        return std::nullopt;
    if (c == 0 || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    return char32_t(c);
}

} // namespace

VarreduraXml::VarreduraXml(QIODevice &entrada)
    : m_entrada(entrada)
{
    m_dados.reserve(2 * Bloco);
}

// The next block of the part appended to what is left to scan (which moves to the front);
// false at the end of the part or on a read failure.
bool VarreduraXml::carregar()
{
    if (m_acabou)
        return false;
    if (m_posicao > 0) {
        m_dados.erase(0, m_posicao);
        m_posicao = 0;
    }
    const std::size_t antes = m_dados.size();
    m_dados.resize(antes + Bloco);
    const qint64 lidos = m_entrada.read(m_dados.data() + antes, qint64(Bloco));
    if (lidos <= 0) {
        m_dados.resize(antes);
        m_acabou = true;
        m_erro = m_erro || lidos < 0;
        return false;
    }
    m_dados.resize(antes + std::size_t(lidos));
    if (m_conversor) {
        const QString texto = m_conversor->decode(QByteArrayView(m_dados.data() + antes, lidos));
        const QByteArray utf8 = texto.toUtf8();
        m_dados.replace(antes, std::string::npos, utf8.constData(), std::size_t(utf8.size()));
        if (m_conversor->hasError())
            m_erro = true;
    }
    return true;
}

// At least `bytes` bytes to scan, unless the part ends first.
bool VarreduraXml::garantir(std::size_t bytes)
{
    while (m_dados.size() - m_posicao < bytes) {
        if (!carregar())
            return false;
    }
    return true;
}

// `fim` from `desde` bytes past the scanning position; `desde` becomes where it starts.
bool VarreduraXml::buscar(std::size_t &desde, std::string_view fim)
{
    for (;;) {
        const std::size_t achado = std::string_view(m_dados).find(fim, m_posicao + desde);
        if (achado != std::string_view::npos) {
            desde = achado - m_posicao;
            return true;
        }
        const std::size_t resta = m_dados.size() - m_posicao;
        desde = resta >= fim.size() ? resta - fim.size() + 1 : 0;
        if (resta > MaiorTrecho || !carregar())
            return false;
    }
}

void VarreduraXml::anexarTexto(std::string_view trecho)
{
    const std::size_t cabe = LimiteTexto - std::min(LimiteTexto, m_bruto.size());
    if (trecho.size() > cabe)
        m_cortado = true;
    m_bruto.append(trecho.substr(0, cabe));
}

// The text with its entities replaced and its line ends made "\n", as any XML reader gives it.
bool VarreduraXml::decodificar(std::string_view bruto, std::string &destino, bool cortado)
{
    destino.clear();
    std::size_t i = 0;
    while (i < bruto.size()) {
        const std::size_t especial = bruto.find_first_of("&\r", i);
        if (especial == std::string_view::npos) {
            destino.append(bruto.substr(i));
            break;
        }
        destino.append(bruto.substr(i, especial - i));
        if (bruto[especial] == '\r') {
            destino += '\n';
            i = especial + 1;
            if (i < bruto.size() && bruto[i] == '\n')
                ++i;
            continue;
        }
        const std::size_t pontoEVirgula = bruto.find(';', especial);
        if (pontoEVirgula == std::string_view::npos)
            return cortado; // an entity cut with the text that was too long
        const auto c = entidade(bruto.substr(especial + 1, pontoEVirgula - especial - 1));
        if (!c)
            return false;
        anexarUtf8(destino, *c);
        i = pontoEVirgula + 1;
    }
    return true;
}

// The part's encoding, from its byte order mark or its XML declaration. Anything but UTF-8 is
// converted as it is read.
bool VarreduraXml::lerDeclaracao()
{
    m_inicio = false;
    garantir(256);
    const std::string_view inicio(m_dados);
    std::optional<QStringDecoder::Encoding> codificacao;
    if (inicio.starts_with("\xEF\xBB\xBF"))
        m_posicao = 3;
    else if (inicio.starts_with("\xFF\xFE") || inicio.starts_with(std::string_view("<\0?\0", 4)))
        codificacao = QStringDecoder::Utf16LE;
    else if (inicio.starts_with("\xFE\xFF") || inicio.starts_with(std::string_view("\0<\0?", 4)))
        codificacao = QStringDecoder::Utf16BE;
    if (codificacao) {
        m_conversor.emplace(*codificacao);
    } else if (inicio.starts_with("<?xml")) {
        const std::string_view declaracao = inicio.substr(0, inicio.find("?>"));
        const std::size_t atributo = declaracao.find("encoding");
        const std::size_t aspas = declaracao.find_first_of("\"'", atributo);
        if (atributo != std::string_view::npos && aspas != std::string_view::npos) {
            const std::size_t fim = declaracao.find(declaracao[aspas], aspas + 1);
            const QByteArray nome = QByteArrayView(declaracao.substr(aspas + 1, fim - aspas - 1))
                                        .toByteArray()
                                        .trimmed()
                                        .toLower();
            if (nome != "utf-8" && nome != "utf8") {
                m_conversor.emplace(nome.constData());
                if (!m_conversor->isValid())
                    return false;
            }
        }
    }
    if (m_conversor) {
        const QString texto = m_conversor->decode(QByteArrayView(m_dados));
        m_dados = texto.toStdString();
        m_posicao = 0;
        if (m_conversor->hasError())
            return false;
    }
    return true;
}

VarreduraXml::Evento VarreduraXml::erro()
{
    m_erro = true;
    return Evento::Erro;
}

std::string_view VarreduraXml::atributo(std::string_view nome) const
{
    for (std::size_t i = 0; i < m_atributos.size(); ++i) {
        if (m_atributos[i].nome == nome)
            return m_atributos[i].valor;
    }
    return {};
}

VarreduraXml::Evento VarreduraXml::proximo()
{
    if (m_erro)
        return Evento::Erro;
    if (m_inicio && !lerDeclaracao())
        return erro();
    if (m_fechar) {
        m_fechar = false;
        --m_profundidade;
        m_atributos.clear();
        return Evento::Fim;
    }
    m_bruto.clear();
    m_cortado = false;
    bool temTexto = false;
    for (;;) {
        const std::size_t menor = m_dados.find('<', m_posicao);
        if (menor == std::string::npos) {
            anexarTexto(std::string_view(m_dados).substr(m_posicao));
            temTexto = temTexto || m_posicao < m_dados.size();
            m_posicao = m_dados.size();
            if (carregar())
                continue;
            // Only blanks may follow the root element (and text outside it is no content).
            if (m_erro || m_profundidade > 0 || !m_raiz)
                return erro();
            return Evento::FimDoDocumento;
        }
        if (menor > m_posicao) {
            anexarTexto(std::string_view(m_dados).substr(m_posicao, menor - m_posicao));
            temTexto = true;
            m_posicao = menor;
        }
        garantir(2);
        const char seguinte = m_posicao + 1 < m_dados.size() ? m_dados[m_posicao + 1] : '\0';
        if (seguinte == '!' || seguinte == '?') {
            garantir(9);
            const std::string_view resto = std::string_view(m_dados).substr(m_posicao);
            if (resto.starts_with("<![CDATA[")) {
                std::size_t fim = 9;
                if (!buscar(fim, "]]>"))
                    return erro();
                // Its text taken as it stands: the one character that would read as markup is
                // written as the entity it would be outside the section.
                for (const char c : std::string_view(m_dados).substr(m_posicao + 9, fim - 9)) {
                    if (c == '&')
                        anexarTexto("&amp;");
                    else
                        anexarTexto(std::string_view(&c, 1));
                }
                temTexto = true;
                m_posicao += fim + 3;
                continue;
            }
            if (resto.starts_with("<!--") || seguinte == '?') {
                const bool comentario = seguinte == '!';
                std::size_t fim = comentario ? 4 : 2;
                if (!buscar(fim, comentario ? "-->" : "?>"))
                    return erro();
                m_posicao += fim + (comentario ? 3 : 2);
                continue;
            }
        }
        if (temTexto && m_profundidade > 0) {
            if (m_bruto.find_first_of("&\r") == std::string::npos)
                m_texto.swap(m_bruto);
            else if (!decodificar(m_bruto, m_texto, m_cortado))
                return erro();
            return Evento::Texto;
        }
        m_bruto.clear();
        m_cortado = false;
        temTexto = false;
        return tag();
    }
}

// The tag at the scanning position, read again from its start when the block ends inside it.
VarreduraXml::Evento VarreduraXml::tag()
{
    for (;;) {
        switch (analisarTag()) {
        case Analise::Pronta:
            return m_eventoTag;
        case Analise::Invalida:
            return erro();
        case Analise::Incompleta:
            if (m_dados.size() - m_posicao > MaiorTrecho || !carregar())
                return erro();
            break;
        }
    }
}

VarreduraXml::Analise VarreduraXml::analisarTag()
{
    m_atributos.clear();
    const char *const inicio = m_dados.data() + m_posicao;
    const char *const fim = m_dados.data() + m_dados.size();
    const char *p = inicio + 1;
    if (p == fim)
        return Analise::Incompleta;

    if (*p == '/') {
        const auto *maior = static_cast<const char *>(std::memchr(p, '>', std::size_t(fim - p)));
        if (!maior)
            return Analise::Incompleta;
        std::string_view nome(p + 1, std::size_t(maior - p - 1));
        while (!nome.empty() && espaco(nome.back()))
            nome.remove_suffix(1);
        if (m_profundidade == 0 || m_pilha[m_profundidade - 1] != nome)
            return Analise::Invalida;
        --m_profundidade;
        m_nome = std::string_view(m_pilha[m_profundidade]).substr(m_prefixos[m_profundidade]);
        m_posicao += std::size_t(maior + 1 - inicio);
        m_eventoTag = Evento::Fim;
        return Analise::Pronta;
    }
    // A document type declaration (and the entities it could define) is no worksheet's.
    if (*p == '!' || *p == '?' || espaco(*p) || *p == '>')
        return Analise::Invalida;

    const char *const comecoNome = p;
    while (p < fim && !espaco(*p) && *p != '/' && *p != '>')
        ++p;
    const std::string_view nome(comecoNome, std::size_t(p - comecoNome));
    bool fecha = false;
    std::size_t decodificados = 0;
    for (;;) {
        while (p < fim && espaco(*p))
            ++p;
        if (p == fim)
            return Analise::Incompleta;
        if (*p == '>')
            break;
        if (*p == '/') {
            if (p + 1 == fim)
                return Analise::Incompleta;
            if (p[1] != '>')
                return Analise::Invalida;
            fecha = true;
            ++p;
            break;
        }
        const char *const comecoAtributo = p;
        while (p < fim && !espaco(*p) && *p != '=' && *p != '>' && *p != '/')
            ++p;
        const std::string_view atributo(comecoAtributo, std::size_t(p - comecoAtributo));
        while (p < fim && espaco(*p))
            ++p;
        if (p == fim)
            return Analise::Incompleta;
        if (*p != '=' || atributo.empty())
            return Analise::Invalida;
        ++p;
        while (p < fim && espaco(*p))
            ++p;
        if (p == fim)
            return Analise::Incompleta;
        if (*p != '"' && *p != '\'')
            return Analise::Invalida;
        const auto *fimValor = static_cast<const char *>(std::memchr(p + 1, *p, std::size_t(fim - p - 1)));
        if (!fimValor)
            return Analise::Incompleta;
        std::string_view valor(p + 1, std::size_t(fimValor - p - 1));
        p = fimValor + 1;
        if (valor.find('&') != std::string_view::npos) {
            if (m_valores.size() <= decodificados)
                m_valores.resize(decodificados + 1);
            if (!decodificar(valor, m_valores[decodificados], false))
                return Analise::Invalida;
            valor = m_valores[decodificados++];
        }
        // Attributes that come with a prefix belong to another vocabulary.
        if (atributo.find(':') == std::string_view::npos)
            m_atributos.push_back({atributo, valor});
    }
    if (nome.empty() || (m_profundidade == 0 && m_raiz))
        return Analise::Invalida;
    if (m_pilha.size() <= m_profundidade) {
        m_pilha.resize(m_profundidade + 1);
        m_prefixos.resize(m_profundidade + 1);
    }
    std::string &guardado = m_pilha[m_profundidade];
    guardado.assign(nome);
    m_nome = semPrefixo(guardado);
    m_prefixos[m_profundidade] = guardado.size() - m_nome.size();
    ++m_profundidade;
    m_raiz = true;
    m_fechar = fecha;
    m_posicao += std::size_t(p + 1 - inicio);
    m_eventoTag = Evento::Inicio;
    return Analise::Pronta;
}

} // namespace kelm
