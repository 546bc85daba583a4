// Keeps the page on screen when it would replace itself with an about: page (a tapped link to
// about:blank, a script that goes there): the screen would stay white until the walk's next step.
// The engine tells the program nothing before it shows such a page, but the page's navigate event
// comes first and can cancel it. The program's own loads never fire that event, so they go ahead.
// Evaluated in the program's own script world before any script of the page: the page can neither
// remove this listener nor run one of its own before it.
if (window.navigation) {
    navigation.addEventListener('navigate', function (event) {
        if (event.cancelable && new URL(event.destination.url).protocol === 'about:') {
            event.preventDefault();
        }
    });
}
