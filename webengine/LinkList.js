// Reads the links of the top-level document. Evaluated in the program's own script world, so
// page scripts cannot redefine what it sees. Called with "count", "all" or an array of indexes:
// gives the number of links, every address, or the addresses at those indexes, stopping short
// before the first index that has no link. Gives null for a document without a link list of its
// own (plain text, images, PDF).
(function (wanted) {
    var type = document.contentType || '';
    if (type !== 'text/html' && type !== 'application/xhtml+xml') { return null; }
    var links = document.links;
    if (!links) { return null; }
    if (wanted === 'count') { return links.length; }
    var out = [];
    if (wanted === 'all') {
        out = new Array(links.length);
        for (var i = 0; i < out.length; ++i) { out[i] = String(links[i].href); }
        return out;
    }
    for (var j = 0; j < wanted.length; ++j) {
        var link = links[wanted[j]];
        if (!link) { break; }
        out.push(String(link.href));
    }
    return out;
})
