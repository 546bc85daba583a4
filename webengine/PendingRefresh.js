// Runs the meta refresh of a page whose load was given up. The engine starts a meta refresh only
// once the page's load event has fired, which never happens for a page that never finishes, and
// stopping the load cancels it; so the refresh is armed here, counted from now. Evaluated in the
// program's own script world. Follows the HTML rules for the content attribute: "5", "5; url=x",
// "5, URL='x'"; an entry without an address reloads the page.
(function () {
    var meta = document.querySelector('meta[http-equiv="refresh" i]');
    if (!meta) { return; }
    var parts = /^\s*(\d*)(\.[\d.]*)?(?:[\s;,]+(?:url\s*=\s*)?(.*))?$/i
        .exec(meta.getAttribute('content') || '');
    if (!parts || (parts[1] === '' && parts[2] === undefined)) { return; }
    var seconds = parts[1] === '' ? 0 : Number(parts[1]);
    // A timer cannot wait longer than 2^31 - 1 ms: a longer one fires at once. The engine never
    // runs such a refresh either.
    if (seconds > 2147483) { return; }
    var target = (parts[3] || '').trim();
    var quote = target.charAt(0);
    if (quote === '"' || quote === "'") {
        var end = target.indexOf(quote, 1);
        target = target.substring(1, end < 0 ? target.length : end);
    }
    var address = target === '' ? document.URL : new URL(target, document.baseURI).href;
    setTimeout(function () { location.href = address; }, seconds * 1000);
})()
