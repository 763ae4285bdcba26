// Open sign-up, on a gateway that offers it: a page without a player picks
// a name, is signed in at once, and is shown once a link for another
// browser, with the advice to keep it.
'use strict';

window.mossglenSignUp = (function () {
  const box = document.getElementById('choices');
  const status = document.getElementById('status');

  function field(tag, properties) {
    return Object.assign(document.createElement(tag), properties);
  }

  // Shows the form when the gateway offers sign-up; play() once signed up.
  async function offerIfOpen(play) {
    const open = await fetch('/sign-up', { method: 'GET', credentials: 'same-origin' }).then((r) => r.ok, () => false);
    if (!open) return;
    const form = field('form', { id: 'sign-up' });
    const name = field('input', { id: 'sign-up-name', maxLength: 32, autocomplete: 'off', spellcheck: false, placeholder: 'a name: a-z, 0-9, _ and -' });
    const answer = field('span', { id: 'sign-up-answer' });
    form.append(field('label', { textContent: 'New here? Pick a name: ', htmlFor: 'sign-up-name' }), name, field('button', { type: 'submit', textContent: 'Sign up' }), answer);
    form.addEventListener('submit', async (event) => {
      event.preventDefault();
      const response = await fetch('/sign-up', { method: 'POST', body: name.value, credentials: 'same-origin' });
      if (!response.ok) {
        answer.textContent = ` ${await response.text()}`;
        return;
      }
      const { link } = await response.json();
      showLink(link, play);
    });
    box.replaceChildren(form);
    name.focus();
  }

  function showLink(link, play) {
    document.body.dataset.state = 'signed-up';
    status.textContent = 'You are signed up, and signed in on this browser.';
    const shown = field('p', { id: 'sign-up-link' });
    shown.append(
      'Your link, shown only this once: ',
      field('code', { textContent: link }),
      '. Keep it (bookmark it or save it somewhere private): it signs you in once more, on another browser or if this one forgets you. Anyone who has it can play as you.',
    );
    const button = field('button', { id: 'play', type: 'button', textContent: 'Play' });
    button.addEventListener('click', () => {
      box.replaceChildren();
      play();
    });
    box.replaceChildren(shown, button);
    button.focus();
  }

  return { offerIfOpen };
})();
